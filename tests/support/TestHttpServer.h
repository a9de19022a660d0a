#pragma once
// An HTTP server inside the test process, on 127.0.0.1 and a free port,
// answering on its own threads until destroyed.
//
//   TestHttpServer server;
//   server.Serve("/a.txt", "hello");              // path -> body
//   server.ServeFolder(dir);                      // other paths: files under dir
//   server.SetFault("/a.txt", Fault::Status(500), 2);  // next 2 requests fail
//   ... GET server.Url("/a.txt?r=1") ...
//   server.targets();                             // {"/a.txt?r=1", ...}
//
// Paths are matched without their query string. Redirects win over map
// entries, which win over the folder; a path with none of them answers 404. Every setter may be called while
// requests run. Destroy the server after the clients that talk to it (their
// kept-alive connections otherwise hold its threads for up to a second).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace skiff::test {

class TestHttpServer {
 public:
  // How a path misbehaves. Faults that shape the body (drop, truncate,
  // slow, stall, endless, overlong) use the path's content; without content
  // the path answers 404.
  struct Fault {
    enum class Kind { None, Status, DropMidBody, TruncatedBody, Slow, StallAfter, Endless, Overlong, EndlessRedirect };
    Kind kind = Kind::None;
    int status = 500;       // Status: the code sent, with a short text body
    int chunks = 8;         // Slow: the body goes out in this many pieces ...
    int chunkDelayMs = 30;  // ... with this pause before each
    uint64_t bytes = 0;     // StallAfter: bytes sent; Overlong: the length announced
    bool chunked = true;    // Endless: chunked, or without a length (up to the close)
    std::string location;   // EndlessRedirect: where it points

    static Fault Status(int code) { return {Kind::Status, code}; }
    // Announces the full Content-Length, sends half the body, closes.
    static Fault DropMidBody() { return {Kind::DropMidBody}; }
    // Status 200 and the full Content-Length, all but the last few bytes
    // (at least one missing), then closes.
    static Fault TruncatedBody() { return {Kind::TruncatedBody}; }
    // The whole body, slowly: chunks x delayMs in all.
    static Fault Slow(int chunks = 8, int delayMs = 30) { return {Kind::Slow, 200, chunks, delayMs}; }
    // The full Content-Length and the first `n` bytes, then nothing more with
    // the connection held open (until the server is destroyed).
    static Fault StallAfter(uint64_t n) { return {Kind::StallAfter, 200, 8, 30, n}; }
    // The content over and over without end, until the client goes away.
    static Fault Endless(bool chunked = true) { return {Kind::Endless, 200, 8, 30, 0, chunked}; }
    // Announces a Content-Length of `length`, then sends the content over
    // and over towards it.
    static Fault Overlong(uint64_t length) { return {Kind::Overlong, 200, 8, 30, length}; }
    // A 302 to `location` whose chunked body never ends (content or not).
    static Fault EndlessRedirect(std::string location) {
      return {Kind::EndlessRedirect, 302, 8, 30, 0, true, std::move(location)};
    }
  };

  struct Request {
    std::string method;
    std::string target;  // path and query, as sent
    std::string path;    // without the query
    std::string body;
    std::string contentType;
    std::string range;   // the Range header, if any
    int remotePort = 0;  // the client's side of the connection
  };

  TestHttpServer();
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  int port() const { return mPort; }
  // "http://127.0.0.1:PORT" + target (which starts with '/').
  std::string Url(const std::string& target) const;

  void Serve(const std::string& path, std::string content);
  void Remove(const std::string& path);
  // Answers `path` with `status` and a Location of `location` (a target on
  // this server or a full URL). Faults on the path come first.
  void Redirect(const std::string& path, std::string location, int status = 302);
  // Paths missing from the map are read from `root` (relative to it, never
  // outside). An empty root turns the folder off.
  void ServeFolder(std::filesystem::path root);

  // `count` < 0: every request to `path` misbehaves; otherwise the next
  // `count` requests do, then the path is served normally.
  void SetFault(const std::string& path, Fault fault, int count = -1);
  void ClearFault(const std::string& path);
  // Answers every request whole, as a server without range support does
  // (by default a single Range of a served body gets a 206).
  void IgnoreRanges(bool ignore) { mIgnoreRanges = ignore; }

  std::vector<Request> requests() const;
  std::vector<std::string> targets() const;
  size_t requestCount() const;
  // Requests whose path (without query) equals `path`.
  size_t CountFor(const std::string& path) const;
  void ClearRequests();

  // A port on 127.0.0.1 that nothing listens on (for refused connections).
  static int UnusedPort();

 private:
  struct FaultState {
    Fault fault;
    int remaining = -1;
  };
  std::optional<std::string> Content(const std::string& path) const;
  // Takes one use of the path's fault, if any.
  Fault TakeFault(const std::string& path);

  std::unique_ptr<httplib::Server> mServer;
  std::thread mThread;
  // Set first in teardown: bodies that wait or never end give up.
  std::atomic<bool> mIgnoreRanges{false};
  std::shared_ptr<std::atomic<bool>> mStopping = std::make_shared<std::atomic<bool>>(false);
  int mPort = 0;
  mutable std::mutex mLock;
  std::map<std::string, std::string> mContent;
  std::map<std::string, std::pair<std::string, int>> mRedirects;
  std::map<std::string, FaultState> mFaults;
  std::filesystem::path mRoot;
  std::vector<Request> mRequests;
};

}  // namespace skiff::test
