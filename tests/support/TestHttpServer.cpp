/*
 * Answers HTTP requests on loopback from in-memory bodies, redirects and a folder, and misbehaves
 * on demand. The constructor installs one handler for all routes, binds a port and starts the
 * listening thread. For each request the handler logs it, takes a fault, then tries the redirects
 * and the content; the Send helpers only install providers, which the library calls after the
 * handler has returned. Test threads and server threads share the maps and the log under mLock,
 * while mStopping tells long-running providers to give up.
 */
#include "tests/support/TestHttpServer.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include "engine/core/Files.h"

namespace skiff::test {

namespace {
constexpr const char* BODY_TYPE = "application/octet-stream";

// Sends `bytes` of `content`, then fails so the server drops the connection
// with the announced length unmet.
void SendPartial(httplib::Response& res, std::shared_ptr<const std::string> content, size_t bytes) {
  // The provider runs after the handler returns, so it holds its own reference to the content. A
  // range request can start past `bytes`; then nothing is written and the response just fails.
  res.set_content_provider(content->size(), BODY_TYPE,
                           [content, bytes](size_t offset, size_t, httplib::DataSink& sink) {
                             if (offset < bytes) sink.write(content->data() + offset, bytes - offset);
                             return false;
                           });
}

void SendSlowly(httplib::Response& res, std::shared_ptr<const std::string> content, int chunks, int delayMs) {
  // Rounded up so that the pieces cover the body: 100 bytes in 8 chunks gives 107 / 8 = 13, seven
  // pieces of 13 and a last one of 9. The minimum of 1 keeps each call making progress.
  const size_t piece = std::max<size_t>(1, (content->size() + chunks - 1) / std::max(1, chunks));
  res.set_content_provider(content->size(), BODY_TYPE,
                           [content, piece, delayMs](size_t offset, size_t, httplib::DataSink& sink) {
                             std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                             const size_t n = std::min(piece, content->size() - offset);
                             return sink.write(content->data() + offset, n);
                           });
}
using Stop = std::shared_ptr<std::atomic<bool>>;

void SendThenStall(httplib::Response& res, std::shared_ptr<const std::string> content, size_t bytes, Stop stop) {
  bytes = std::min(bytes, content->size());
  res.set_content_provider(content->size(), BODY_TYPE,
                           [content, bytes, stop](size_t offset, size_t, httplib::DataSink& sink) {
                             // The first call sends everything up to `bytes`. Later calls write
                             // nothing but return true, so the library keeps asking at the same
                             // offset; the short sleep avoids a busy loop and lets the stop flag
                             // be noticed soon.
                             if (offset < bytes) return sink.write(content->data() + offset, bytes - offset);
                             std::this_thread::sleep_for(std::chrono::milliseconds(10));
                             return !*stop;
                           });
}

// The content repeated from `offset` on, up to `limit` bytes.
bool SendRepeated(httplib::DataSink& sink, const std::string& content, size_t offset, size_t limit) {
  // Also keeps the modulo below from dividing by zero.
  if (content.empty()) return false;
  // With "abc" and offset 7, `at` is 1 and "bc" goes out; the next call has offset 9 and starts
  // again at "a".
  const size_t at = offset % content.size();
  const size_t n = std::min(content.size() - at, limit);
  return sink.write(content.data() + at, n);
}

void SendEndless(httplib::Response& res, std::shared_ptr<const std::string> content, bool chunked, Stop stop) {
  auto provider = [content, stop](size_t offset, httplib::DataSink& sink) {
    // There is no announced length to respect, so only the end of the content limits a write.
    return !*stop && SendRepeated(sink, *content, offset, SIZE_MAX);
  };
  if (chunked)
    res.set_chunked_content_provider(BODY_TYPE, provider);
  else
    res.set_content_provider(BODY_TYPE, provider);
}

void SendOverlong(httplib::Response& res, std::shared_ptr<const std::string> content, uint64_t length, Stop stop) {
  res.set_content_provider(static_cast<size_t>(length), BODY_TYPE,
                           [content, stop](size_t offset, size_t left, httplib::DataSink& sink) {
                             // `left` caps the last write, so the body never runs past the
                             // announced length.
                             return !*stop && SendRepeated(sink, *content, offset, left);
                           });
}
}  // namespace

TestHttpServer::TestHttpServer() : mServer(std::make_unique<httplib::Server>()) {
  // Short, so a client that never closes holds the server's threads briefly.
  mServer->set_keep_alive_timeout(1);
  mServer->set_keep_alive_max_count(1000);
  mServer->set_tcp_nodelay(true);  // headers and body go out as separate writes
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    {
      // Logged before any fault is applied, so failed requests count too. The lock ends with this
      // block because TakeFault and Content lock the same non-recursive mutex.
      std::lock_guard guard(mLock);
      mRequests.push_back({req.method, req.target, req.path, req.body, req.get_header_value("Content-Type"),
                           req.get_header_value("Range"), req.remote_port});
    }
    // The library answers ranges itself from the request's parsed list; the
    // object is its own, not const.
    if (mIgnoreRanges) const_cast<httplib::Request&>(req).ranges.clear();
    // A counted fault loses one use here, even if the request then ends in a redirect or a 404.
    const Fault fault = TakeFault(req.path);
    // This fault and Status are answered before the content lookup because they need no content.
    if (fault.kind == Fault::Kind::EndlessRedirect) {
      res.status = fault.status;
      res.set_header("Location", fault.location);
      SendEndless(res, std::make_shared<const std::string>(64 * 1024, 'x'), true, mStopping);
      return;
    }
    if (fault.kind == Fault::Kind::Status) {
      res.status = fault.status;
      res.set_content("error " + std::to_string(fault.status), "text/plain");
      return;
    }
    {
      std::lock_guard guard(mLock);
      auto it = mRedirects.find(req.path);
      if (it != mRedirects.end()) {
        res.set_redirect(it->second.first, it->second.second);
        return;
      }
    }
    std::optional<std::string> found = Content(req.path);
    if (!found) {
      res.status = 404;
      res.set_content("not found", "text/plain");
      return;
    }
    // Shared, since the providers outlive this call.
    auto content = std::make_shared<const std::string>(std::move(*found));
    switch (fault.kind) {
      case Fault::Kind::DropMidBody:
        SendPartial(res, content, content->size() / 2);
        break;
      case Fault::Kind::TruncatedBody:
        // Leaves out an eighth of the body, but at least 1 and at most 16 bytes: 1000 bytes lose
        // 16, 40 lose 5 and 4 lose 1.
        SendPartial(res, content, content->size() - std::max<size_t>(1, std::min<size_t>(16, content->size() / 8)));
        break;
      case Fault::Kind::Slow:
        SendSlowly(res, content, fault.chunks, fault.chunkDelayMs);
        break;
      case Fault::Kind::StallAfter:
        SendThenStall(res, content, static_cast<size_t>(fault.bytes), mStopping);
        break;
      case Fault::Kind::Endless:
        SendEndless(res, content, fault.chunked, mStopping);
        break;
      case Fault::Kind::Overlong:
        SendOverlong(res, content, fault.bytes, mStopping);
        break;
      default:
        // The whole body is handed over even for a range request; the library cuts out the range.
        res.set_content(*content, BODY_TYPE);
        break;
    }
  };
  // The GET route also receives HEAD requests. Methods without a route here never reach the
  // handler and so are not logged.
  mServer->Get(".*", handler);
  mServer->Post(".*", handler);
  mServer->Put(".*", handler);
  // Binding on the constructing thread makes the port known before the constructor returns, so
  // Url() works at once.
  mPort = mServer->bind_to_any_port("127.0.0.1");
  if (mPort <= 0) {
    ADD_FAILURE() << "test server: cannot bind 127.0.0.1";
    return;
  }
  mThread = std::thread([this] { mServer->listen_after_bind(); });
  // stop() is ignored until the accept loop runs, so wait for it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!mServer->is_running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestHttpServer::~TestHttpServer() {
  *mStopping = true;
  mServer->stop();
  // Destroying a joinable std::thread would terminate the process. After a failed bind no thread
  // was started, and there is nothing to join.
  if (mThread.joinable()) mThread.join();
}

std::string TestHttpServer::Url(const std::string& target) const {
  return "http://127.0.0.1:" + std::to_string(mPort) + target;
}

// Replaces an earlier body for the path. Responses already under way keep the copy that Content
// gave them.
void TestHttpServer::Serve(const std::string& path, std::string content) {
  std::lock_guard guard(mLock);
  mContent[path] = std::move(content);
}

// Faults on the path stay, and a file of that name in the served folder becomes visible again.
void TestHttpServer::Remove(const std::string& path) {
  std::lock_guard guard(mLock);
  mContent.erase(path);
  mRedirects.erase(path);
}

void TestHttpServer::Redirect(const std::string& path, std::string location, int status) {
  std::lock_guard guard(mLock);
  mRedirects[path] = {std::move(location), status};
}

void TestHttpServer::ServeFolder(std::filesystem::path root) {
  std::lock_guard guard(mLock);
  mRoot = std::move(root);
}

// A new fault replaces the old one together with its remaining count; a count of 0 clears it.
void TestHttpServer::SetFault(const std::string& path, Fault fault, int count) {
  std::lock_guard guard(mLock);
  if (count == 0)
    mFaults.erase(path);
  else
    mFaults[path] = {fault, count};
}

void TestHttpServer::ClearFault(const std::string& path) {
  std::lock_guard guard(mLock);
  mFaults.erase(path);
}

TestHttpServer::Fault TestHttpServer::TakeFault(const std::string& path) {
  std::lock_guard guard(mLock);
  auto it = mFaults.find(path);
  if (it == mFaults.end()) return {};
  Fault fault = it->second.fault;
  // With a count of 2, the first request leaves 1 and the second erases the entry, so the third
  // gets Kind::None. Negative counts are never decremented and last until cleared. The fault was
  // copied above because erasing destroys the entry.
  if (it->second.remaining > 0 && --it->second.remaining == 0) mFaults.erase(it);
  return fault;
}

// The lock covers only the map lookup and the copy of mRoot, so reading a file does not hold up
// setters or other requests.
std::optional<std::string> TestHttpServer::Content(const std::string& path) const {
  std::filesystem::path root;
  {
    std::lock_guard guard(mLock);
    auto it = mContent.find(path);
    if (it != mContent.end()) return it->second;
    root = mRoot;
  }
  if (root.empty() || path.empty() || path[0] != '/') return std::nullopt;
  // The leading slash is dropped to make the path relative: "/a/b.txt" becomes "a/b.txt".
  auto file = files::ResolveInside(root, std::string_view(path).substr(1));
  std::error_code ec;
  if (!file || !std::filesystem::is_regular_file(*file, ec)) return std::nullopt;
  return files::ReadAll(*file);
}

// Returns a copy, because server threads may append while the caller looks through it.
std::vector<TestHttpServer::Request> TestHttpServer::requests() const {
  std::lock_guard guard(mLock);
  return mRequests;
}

std::vector<std::string> TestHttpServer::targets() const {
  std::lock_guard guard(mLock);
  std::vector<std::string> out;
  for (const Request& r : mRequests) out.push_back(r.target);
  return out;
}

size_t TestHttpServer::requestCount() const {
  std::lock_guard guard(mLock);
  return mRequests.size();
}

// "/a.txt" and "/a.txt?r=1" both count for "/a.txt"; `targets()` keeps them apart.
size_t TestHttpServer::CountFor(const std::string& path) const {
  std::lock_guard guard(mLock);
  return static_cast<size_t>(
      std::count_if(mRequests.begin(), mRequests.end(), [&](const Request& r) { return r.path == path; }));
}

void TestHttpServer::ClearRequests() {
  std::lock_guard guard(mLock);
  mRequests.clear();
}

// Returns 0 on failure. Each successful call gives a different port and keeps one more socket
// open.
int TestHttpServer::UnusedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free one; getsockname then reads the choice back into `addr`.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    return 0;
  }
  // Kept bound (never listening) for the process's life: connections are
  // refused and nobody else can take the port meanwhile.
  static std::mutex held;
  static std::vector<int> sockets;
  std::lock_guard guard(held);
  sockets.push_back(fd);
  return ntohs(addr.sin_port);
}

}  // namespace skiff::test
