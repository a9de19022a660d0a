/*
 * Checks the bounds on a web transfer: time without data, bytes kept in memory, bytes written to a
 * file, and the number and scheme of redirects. Most tests walk a table of cases: the local server
 * gets a path and, where needed, a one-shot fault, the request runs to its end while the test
 * steps the engine, and the error text and byte counts are compared. The stall and memory limits
 * belong to the engine's WebRequestSystem, so a test sets them before it sends; the maximum for a
 * file is set on the request. The last test calls the redirect rule directly and needs no engine.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/core/Files.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestSystem.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TestHttpServer.h"

namespace skiff {
namespace {

using test::TestHttpServer;
using Fault = TestHttpServer::Fault;

constexpr uint64_t MiB = 1024 * 1024;

// The i / 7 term keeps the bytes from repeating every 256: the pattern comes round only after 896,
// so a piece that is lost, doubled or misplaced shows in a comparison.
std::string Blob(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  return s;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class WebRequestLimitsTest : public test::EngineTest {
 protected:
  // The base SetUp goes first because limits() reaches the system through mEngine.
  void SetUp() override {
    EngineTest::SetUp();
    // Short, so stalled transfers end quickly.
    limits().stall = std::chrono::milliseconds(1000);
  }
  // A reference into the live system, so an assignment takes effect for the requests sent after
  // it.
  WebRequestSystem::Limits& limits() { return mEngine->System<WebRequestSystem>().limits(); }
  // EXPECT rather than ASSERT, as the function returns a value: a request that does not end in
  // time is reported with its URL and still handed back for the caller's checks.
  std::shared_ptr<WebRequest> Run(std::shared_ptr<WebRequest> req) {
    req->Send();
    EXPECT_TRUE(StepUntil([&] { return req->isDone(); }, 20)) << req->url();
    return req;
  }

  TestHttpServer mServer;
};

// A socket that completes connections (the backlog) but never reads or answers.
class SilentPeer {
 public:
  // The zeroed address asks for port 0, so the kernel picks a free one and getsockname reads it
  // back. Nothing calls accept: listen alone lets a client connect and then wait.
  SilentPeer() {
    mFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The chain stops at the first call that fails and leaves mPort at 0, which the test asserts
    // against before it builds a URL.
    if (mFd < 0 || ::bind(mFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(mFd, 4) != 0 ||
        ::getsockname(mFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      return;
    mPort = ntohs(addr.sin_port);
  }
  // The socket may be open even when bind or listen failed, so the descriptor decides here, not
  // the port.
  ~SilentPeer() {
    if (mFd >= 0) ::close(mFd);
  }
  int port() const { return mPort; }

 private:
  int mFd = -1;
  int mPort = 0;
};

TEST_F(WebRequestLimitsTest, ATransferThatStopsMovingFailsAfterTheStallLimitAndTheRetryWorks) {
  const std::string body = Blob(50000);
  mServer.Serve("/data.bin", body);
  SilentPeer silent;
  ASSERT_GT(silent.port(), 0);
  const std::string silentUrl = "http://127.0.0.1:" + std::to_string(silent.port()) + "/x";
  struct Case {
    const char* name;
    Fault fault;  // on /data.bin, once
    bool toFile;
    std::string url;
    // Body bytes that must be counted when the stall ends the request. Headers do not count: the
    // second case got them and still expects 0.
    uint64_t received;
  } cases[] = {
      {"no answer at all", {}, false, silentUrl, 0},
      {"headers, then nothing", Fault::StallAfter(0), false, mServer.Url("/data.bin"), 0},
      {"part of the body, then nothing", Fault::StallAfter(20000), false, mServer.Url("/data.bin"), 20000},
      {"to a file", Fault::StallAfter(20000), true, mServer.Url("/data.bin"), 20000},
  };
  const auto target = mDir.path() / "data.bin.download";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The silent peer's case has no fault, and its URL does not lead to this server. The count of
    // 1 uses the fault up on the first attempt, so the retry gets the whole body.
    if (c.fault.kind != Fault::Kind::None) mServer.SetFault("/data.bin", c.fault, 1);
    // Each attempt needs a request of its own. In the file case both write the same target, so the
    // retry must replace the 20000 bytes left there and not add to them.
    auto make = [&] { return c.toFile ? WebRequest::GetToFile(c.url, target.string()) : WebRequest::Get(c.url); };
    auto stalled = Run(make());
    EXPECT_EQ(stalled->error(), "no data received for 1 s");
    EXPECT_EQ(stalled->downloadedBytes(), c.received);
    // The silent peer would stall a second attempt just the same.
    if (c.url == silentUrl) continue;
    auto retry = Run(make());
    EXPECT_FALSE(retry->isError()) << retry->error();
    // A download to a file leaves text() empty, so the file is read instead; a missing file
    // compares as "" and fails.
    EXPECT_EQ(c.toFile ? files::ReadAll(target).value_or("") : retry->text(), body);
  }

  // A slow body that keeps moving is not a stall.
  mServer.SetFault("/data.bin", Fault::Slow(4, 300), 1);
  auto slow = Run(WebRequest::Get(mServer.Url("/data.bin")));
  EXPECT_FALSE(slow->isError()) << slow->error();
  EXPECT_EQ(slow->text(), body);
}

TEST_F(WebRequestLimitsTest, ABodyKeptInMemoryIsBounded) {
  limits().maxMemoryBytes = MiB;
  mServer.Serve("/exact", Blob(MiB));
  // One byte over: 1048576 + 1 = 1048577, the number in the expected error.
  mServer.Serve("/big", Blob(MiB + 1));
  // At 64 KiB this body is far below the limit, so the errors on this path come from the faults
  // alone.
  mServer.Serve("/stream", Blob(64 * 1024));
  struct Case {
    const char* name;
    std::string path;
    Fault fault;
    std::string error;  // empty: succeeds
  } cases[] = {
      {"at the limit", "/exact", {}, ""},
      {"announced over it", "/big", {}, "response too large (1048577 bytes announced, limit 1048576)"},
      {"announced far over it", "/stream", Fault::Overlong(1'000'000'000'000'000),
       "response too large (1000000000000000 bytes announced, limit 1048576)"},
      {"endless, chunked", "/stream", Fault::Endless(true),
       "response too large (more than 1048576 bytes, limit 1048576)"},
      {"endless, up to the close", "/stream", Fault::Endless(false),
       "response too large (more than 1048576 bytes, limit 1048576)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mServer.SetFault(c.path, c.fault, 1);
    auto req = Run(WebRequest::Get(mServer.Url(c.path)));
    EXPECT_EQ(req->error(), c.error);
    // Holds for the failed cases too: what was kept before the refusal may not pass the limit
    // either.
    EXPECT_LE(req->text().size(), MiB);
    if (c.error.empty()) {
      EXPECT_EQ(req->text().size(), MiB);
    }
    // An announced size fails before the first byte.
    if (Contains(c.error, "announced")) {
      EXPECT_EQ(req->downloadedBytes(), 0u);
    }
    // Three cases share /stream, so no fault may be left over for the next one.
    mServer.ClearFault(c.path);
  }
  // A POST's answer is bounded the same way.
  mServer.SetFault("/stream", Fault::Endless(true));
  auto post = Run(WebRequest::PostForm(mServer.Url("/stream"), {{"a", "1"}}));
  EXPECT_TRUE(Contains(post->error(), "response too large")) << post->error();
}

TEST_F(WebRequestLimitsTest, AnEndlessBodyDoesNotGrowMemoryAtTheDefaultLimit) {
  // Replaces the whole struct, so the short stall limit from SetUp is gone as well.
  limits() = WebRequestSystem::Limits{};  // 16 MiB
  mServer.Serve("/endless", Blob(256 * 1024));
  mServer.SetFault("/endless", Fault::Endless(true));
  // ru_maxrss is a high-water mark for the process, so the difference shows how far this request
  // pushed the peak, even if the memory was freed before the second reading.
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  auto req = Run(WebRequest::Get(mServer.Url("/endless")));
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  EXPECT_EQ(req->error(), "response too large (more than 16777216 bytes, limit 16777216)");
  EXPECT_LE(req->text().size(), 16 * MiB);
  // ru_maxrss is in KiB: the peak grew by less than 64 MiB. Sanitizers keep
  // freed memory and shadow every byte, so the figure means nothing there.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024);
#endif
}

TEST_F(WebRequestLimitsTest, ADownloadNeverWritesMoreThanItsMaximum) {
  constexpr uint64_t MAX = 40000;
  mServer.Serve("/exact.bin", Blob(MAX));
  mServer.Serve("/short.bin", Blob(MAX - 1000));
  // 40001 bytes, the smallest body that must be refused.
  mServer.Serve("/long.bin", Blob(MAX + 1));
  mServer.Serve("/stream.bin", Blob(7000));
  struct Case {
    const char* name;
    std::string path;
    Fault fault;
    std::string error;
    uint64_t size = 0;  // written, on success
  } cases[] = {
      {"the expected size", "/exact.bin", {}, "", MAX},
      // Shorter is the caller's to judge (its digest check).
      {"shorter", "/short.bin", {}, "", MAX - 1000},
      {"announced longer", "/long.bin", {}, "download larger than expected (40001 bytes announced, limit 40000)"},
      {"announced 10^15", "/stream.bin", Fault::Overlong(1'000'000'000'000'000),
       "download larger than expected (1000000000000000 bytes announced, limit 40000)"},
      {"streamed beyond it", "/stream.bin", Fault::Endless(true),
       "download larger than expected (more than 40000 bytes, limit 40000)"},
      {"streamed beyond it to the close", "/stream.bin", Fault::Endless(false),
       "download larger than expected (more than 40000 bytes, limit 40000)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mServer.SetFault(c.path, c.fault, 1);
    // One file per case, so that bytes from an earlier case cannot be taken for this one's.
    // Nothing here creates the "out" folder; the request has to.
    const auto target = mDir.path() / "out" / (std::string(c.name) + ".download");
    auto req = WebRequest::GetToFile(mServer.Url(c.path), target.string());
    req->SetMaxBytes(MAX);
    Run(req);
    EXPECT_EQ(req->error(), c.error);
    std::error_code ec;
    // A refused download may leave no file at all, which counts as 0 bytes written. The error_code
    // overloads report through ec instead of throwing.
    const uint64_t written = std::filesystem::exists(target, ec) ? std::filesystem::file_size(target, ec) : 0;
    EXPECT_LE(written, MAX);
    EXPECT_EQ(written, req->downloadedBytes());
    if (c.error.empty()) {
      EXPECT_EQ(files::ReadAll(target), Blob(c.size));
    }
    if (Contains(c.error, "announced")) {
      EXPECT_EQ(written, 0u);
    }
  }

  // The maximum is for the file: an error answer keeps its own status.
  auto missing = WebRequest::GetToFile(mServer.Url("/none.bin"), (mDir.path() / "none").string());
  // "not found" has 9 bytes, over this maximum of 2, yet it must arrive whole in text().
  missing->SetMaxBytes(2);
  Run(missing);
  EXPECT_EQ(missing->error(), "HTTP/1.1 404 Not Found");
  EXPECT_EQ(missing->text(), "not found");
}

TEST_F(WebRequestLimitsTest, RedirectsAreFewAndStayOnHttpOrHttps) {
  // A local, so it is destroyed when the test body ends, before the fixture's TearDown; hence the
  // engine reset on the last line.
  TestHttpServer other;
  other.Serve("/there", "other server");
  mServer.Serve("/end", "end");
  // /hop1 -> /hop2 -> ... -> /hop6 -> /end: five redirects from /hop2, six from /hop1.
  for (int i = 1; i <= 6; ++i)
    mServer.Redirect("/hop" + std::to_string(i), i == 6 ? "/end" : "/hop" + std::to_string(i + 1));
  mServer.Redirect("/away", other.Url("/there"));
  mServer.Redirect("/ftp", "ftp://127.0.0.1:" + std::to_string(other.port()) + "/there");
  mServer.Redirect("/file", "file:///etc/hostname");
  struct Case {
    const char* path;
    std::string text;
    std::string error;
  } cases[] = {
      {"/hop2", "end", ""},
      {"/hop1", "", "too many redirects (more than 5)"},
      {"/away", "other server", ""},  // another port (host) is fine
      {"/ftp", "", "redirect refused: ftp://127.0.0.1:" + std::to_string(other.port()) + "/there"},
      {"/file", "", "redirect refused: file:///etc/hostname"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto req = Run(WebRequest::Get(mServer.Url(c.path)));
    EXPECT_EQ(req->error(), c.error);
    EXPECT_EQ(req->text(), c.text);
  }
  // The one visit came from /away; the refused ftp redirect names the same path and must not add
  // to it.
  EXPECT_EQ(other.CountFor("/there"), 1u);

  // A redirect whose own body never ends is bounded like a body in memory.
  limits().maxMemoryBytes = MiB;
  mServer.SetFault("/endless-hop", Fault::EndlessRedirect("/end"));
  auto endless = Run(WebRequest::Get(mServer.Url("/endless-hop")));
  EXPECT_EQ(endless->error(), "response too large (more than 1048576 bytes, limit 1048576)");
  EXPECT_EQ(mServer.CountFor("/end"), 1u);  // from /hop2 only
  mEngine.reset();                          // its kept-alive connections go before `other`
}

// A location without a scheme keeps that of the page it came from, so "//cdn.example/a" is fine
// even from https. A scheme is compared without regard to case, and only http and https pass; from
// https, http is refused too.
TEST(WebRequestRedirectRule, HttpsNeverGoesBackToHttp) {
  struct Case {
    bool fromHttps;
    const char* location;
    bool allowed;
  } cases[] = {
      {false, "/v2/a.txt", true},
      {false, "b.txt", true},
      {false, "//cdn.example/a", true},
      {true, "//cdn.example/a", true},
      {false, "http://cdn.example/a", true},
      {false, "HTTPS://cdn.example/a", true},
      {true, "https://cdn.example/a", true},
      {true, "http://cdn.example/a", false},
      {true, "HTTP://cdn.example/a", false},
      {false, "ftp://cdn.example/a", false},
      {false, "file:///etc/passwd", false},
      {true, "javascript:alert(1)", false},
      {false, "a/b:c", true},  // a colon after a slash is no scheme
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    EXPECT_EQ(WebRequest::RedirectAllowed(c.fromHttps, c.location), c.allowed);
  }
}

}  // namespace
}  // namespace skiff
