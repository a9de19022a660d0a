// skiff-serve: serves a folder over HTTP while developing a game (update
// manifests, bundles, config), with optional latency and failures.
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <httplib.h>
#include <CLI/CLI.hpp>

#include "apps/skiff-serve/ServeRules.h"

namespace fs = std::filesystem;

namespace {

std::string ContentType(const fs::path& file) {
  static const std::pair<const char*, const char*> TYPES[] = {
      {".html", "text/html"},      {".htm", "text/html"},         {".txt", "text/plain"},      {".lua", "text/plain"},
      {".xml", "application/xml"}, {".json", "application/json"}, {".js", "text/javascript"},  {".css", "text/css"},
      {".png", "image/png"},       {".jpg", "image/jpeg"},        {".jpeg", "image/jpeg"},     {".gif", "image/gif"},
      {".webp", "image/webp"},     {".svg", "image/svg+xml"},     {".wav", "audio/wav"},       {".ogg", "audio/ogg"},
      {".mp3", "audio/mpeg"},      {".mp4", "video/mp4"},         {".zip", "application/zip"},
  };
  std::string ext = file.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& [e, type] : TYPES)
    if (ext == e) return type;
  return "application/octet-stream";
}

// Streamed, so large bundles do not sit in memory; a single Range is
// answered in part (downloads resume with it).
void ServeFile(const fs::path& file, const httplib::Request& req, httplib::Response& res) {
  using skiff::serve::ServeRules;
  std::error_code ec;
  const uint64_t size = fs::file_size(file, ec);
  auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
  if (ec || !*in) {
    res.status = 500;
    res.set_content("cannot read the file", "text/plain");
    return;
  }
  const ServeRules::Range range = ServeRules::ParseRange(req.get_header_value("Range"), size);
  uint64_t start = 0, length = size;
  if (range.kind == ServeRules::Range::Kind::Unsatisfiable) {
    res.status = 416;
    res.set_header("Content-Range", "bytes */" + std::to_string(size));
    return;
  }
  if (range.kind == ServeRules::Range::Kind::Part) {
    start = range.start;
    length = range.length;
    res.status = 206;
    res.set_header("Content-Range", "bytes " + std::to_string(start) + "-" + std::to_string(start + length - 1) + "/" +
                                        std::to_string(size));
  }
  res.set_header("Accept-Ranges", "bytes");
  res.set_content_provider(static_cast<size_t>(length), ContentType(file),
                           [in, start](size_t offset, size_t left, httplib::DataSink& sink) {
                             char buffer[64 * 1024];
                             in->seekg(static_cast<std::streamoff>(start + offset));
                             in->read(buffer, static_cast<std::streamsize>(std::min(left, sizeof buffer)));
                             const auto got = static_cast<size_t>(in->gcount());
                             return got > 0 && sink.write(buffer, got);
                           });
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"skiff-serve: serves a folder over HTTP for development"};
  std::string rootArg, host = "127.0.0.1";
  int port = 8080, latencyMs = 0, failEvery = 0;
  bool quiet = false;
  cli.add_option("ROOT", rootArg, "Folder to serve")->required()->check(CLI::ExistingDirectory);
  cli.add_option("--host", host, "Address to listen on")->capture_default_str();
  cli.add_option("--port", port, "Port to listen on (0: pick a free one)")
      ->check(CLI::Range(0, 65535))
      ->capture_default_str();
  cli.add_option("--latency-ms", latencyMs, "Wait this long before answering each request")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--fail-every", failEvery, "Answer 500 to every N-th request (0: never)")
      ->check(CLI::NonNegativeNumber);
  cli.add_flag("--quiet", quiet, "Print no line per request");
  CLI11_PARSE(cli, argc, argv);

  std::error_code ec;
  const fs::path root = fs::canonical(rootArg, ec);
  if (ec) {
    std::fprintf(stderr, "skiff-serve: cannot open %s: %s\n", rootArg.c_str(), ec.message().c_str());
    return 1;
  }

  // Blocked before any thread starts, so only sigwait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  std::mutex out;
  std::atomic<uint64_t> served{0};
  httplib::Server server;
  server.set_tcp_nodelay(true);
  server.set_keep_alive_max_count(1000);
  // Short, so idle kept-alive clients let the workers go soon after a stop.
  server.set_keep_alive_timeout(1);
  server.Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
    const uint64_t n = ++served;
    if (latencyMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(latencyMs));
    if (failEvery > 0 && n % static_cast<uint64_t>(failEvery) == 0) {
      res.status = 500;
      res.set_content("injected failure", "text/plain");
      return;
    }
    // req.path is decoded and carries no query string.
    // Ranges are answered here; the library would apply them again to the
    // part served. The request object is the library's own, not const.
    const_cast<httplib::Request&>(req).ranges.clear();
    if (auto file = skiff::serve::ServeRules::Locate(root, req.path)) {
      ServeFile(*file, req, res);
    } else {
      res.status = 404;
      res.set_content("not found", "text/plain");
    }
  });
  if (!quiet) {
    server.set_logger([&](const httplib::Request& req, const httplib::Response& res) {
      std::lock_guard guard(out);
      // The range asked for, when there is one: a resumed download shows.
      const std::string range = req.get_header_value("Range");
      std::printf("%s %s %d%s%s\n", req.method.c_str(), req.target.c_str(), res.status, range.empty() ? "" : " ",
                  range.c_str());
      std::fflush(stdout);
    });
  }

  if (port == 0) {
    port = server.bind_to_any_port(host);
  } else if (!server.bind_to_port(host, port)) {
    port = -1;
  }
  if (port <= 0) {
    std::fprintf(stderr, "skiff-serve: cannot listen on %s\n", host.c_str());
    return 1;
  }
  std::atomic<bool> finished{false};
  std::thread listener([&] {
    server.listen_after_bind();
    finished = true;
  });
  // stop() only takes effect once the accept loop runs.
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  {
    std::lock_guard guard(out);
    std::printf("skiff-serve: serving %s on http://%s:%d\n", rootArg.c_str(), host.c_str(), port);
    std::fflush(stdout);
  }

  int signal = 0;
  sigwait(&stopSignals, &signal);
  server.stop();
  // Workers finish their connections first; a slow client must not keep
  // the program from exiting.
  for (int i = 0; i < 300 && !finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!finished) {
    std::fflush(stdout);
    std::_Exit(0);
  }
  listener.join();
  return 0;
}
