// The development server program, run for real and fetched from with
// WebRequest.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "apps/skiff-serve/ServeRules.h"
#include "engine/core/Files.h"
#include "engine/net/WebRequest.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

using namespace std::chrono_literals;

// skiff-serve run for real.
class ServeProcess : public test::ChildProcess {
 public:
  explicit ServeProcess(std::vector<std::string> args) : ChildProcess(WithProgram(std::move(args))) {}

 private:
  // Static because it runs before the base class is constructed. It puts the program's path in
  // front, as the argument list begins with the program itself.
  static std::vector<std::string> WithProgram(std::vector<std::string> args) {
    args.insert(args.begin(), SKIFF_SERVE_PATH);
    return args;
  }
};

// The status line a raw request gets, sent byte for byte (no clean-up of
// the path as a client library would do).
std::string RawStatus(int port, const std::string& target) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // Two seconds without data end the read, so a silent server gives a short or empty reply instead
  // of a hang.
  timeval tv{2, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string reply;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    const std::string req = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    (void)!::write(fd, req.data(), req.size());
    char buf[512];
    ssize_t n;
    // The status line may arrive in pieces, so reading goes on until the first line break, the end
    // of the stream or an error.
    while (reply.find("\r\n") == std::string::npos && (n = ::read(fd, buf, sizeof buf)) > 0)
      reply.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  // Without a line break find returns npos and whatever arrived is returned; a failed connection
  // gives an empty string.
  return reply.substr(0, reply.find("\r\n"));
}

class ServeAppTest : public test::EngineTest {
 protected:
  // Steps the engine while it waits, for at most five seconds. A timeout is recorded as a failure
  // but does not stop the test, and the request is returned either way.
  std::shared_ptr<WebRequest> Fetch(const std::string& url) {
    auto req = WebRequest::Get(url);
    req->Send();
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!req->isDone() && std::chrono::steady_clock::now() < end) {
      Step();
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(req->isDone()) << url;
    return req;
  }
};

// The order and number of requests matter, because --fail-every 7 counts all of them: four
// escapes, then ver.json, none.json, and ver.json again as the seventh. Adding a request before
// that point moves the 500 to another one. Every request also writes one log line, which has to be
// read before the next can be compared.
TEST_F(ServeAppTest, ServesTheFolderOnlyAndStopsOnSigterm) {
  const auto site = mDir.path() / "site";
  ASSERT_TRUE(files::WriteAtomic(site / "pack" / "ver.json", "{\"v\":2}"));
  // Lies beside the served folder, so "/../secret.txt" would reach it if the server followed the
  // path.
  ASSERT_TRUE(files::WriteAtomic(mDir.path() / "secret.txt", "secret"));

  // Port 0 picks a free port; the real one is parsed from the end of the ready line, which also
  // shows that the server is up.
  ServeProcess serve({site.string(), "--port", "0", "--fail-every", "7"});
  const std::string ready = serve.ReadLine();
  const std::string prefix = "skiff-serve: serving " + site.string() + " on http://127.0.0.1:";
  ASSERT_EQ(ready.rfind(prefix, 0), 0u) << ready;
  const int port = std::stoi(ready.substr(prefix.size()));
  const std::string base = "http://127.0.0.1:" + std::to_string(port);

  for (const char* escape : {"/../secret.txt", "/pack/../../secret.txt", "//etc/hostname", "/%2e%2e/secret.txt"}) {
    SCOPED_TRACE(escape);
    // The first twelve characters are the protocol version and the status code, which leaves the
    // reason phrase open.
    EXPECT_EQ(RawStatus(port, escape).substr(0, 12), "HTTP/1.1 404");
    // Takes the log line of this request, so that later reads match their own requests.
    serve.ReadLine();
  }

  auto ok = Fetch(base + "/pack/ver.json?r=17");
  EXPECT_FALSE(ok->isError()) << ok->error();
  EXPECT_EQ(ok->text(), "{\"v\":2}");
  EXPECT_EQ(serve.ReadLine(), "GET /pack/ver.json?r=17 200");
  EXPECT_EQ(Fetch(base + "/pack/none.json")->responseCode(), 404);
  EXPECT_EQ(serve.ReadLine(), "GET /pack/none.json 404");
  EXPECT_EQ(Fetch(base + "/pack/ver.json")->responseCode(), 500);  // the seventh request
  EXPECT_EQ(serve.ReadLine(), "GET /pack/ver.json 500");

  // A resumed download asks for the rest; the log shows the range.
  std::string big(100000, '\0');
  // The pattern repeats only every 256 bytes. As 40000 is not a multiple of 256, a download that
  // restarted at byte 0 and was appended would not equal big.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  ASSERT_TRUE(files::WriteAtomic(site / "big.bin", big));
  const auto partial = mDir.path() / "big.bin.download";
  ASSERT_TRUE(files::WriteAtomic(partial, big.substr(0, 40000)));
  auto resumed = WebRequest::GetToFile(base + "/big.bin", partial.string());
  // The offset equals the size of the partial file written above and has to be set before Send.
  resumed->SetResumeFrom(40000);
  resumed->Send();
  while (!resumed->isDone()) Step();
  EXPECT_FALSE(resumed->isError()) << resumed->error();
  // Counts only what this request fetched: 100000 - 40000 = 60000.
  EXPECT_EQ(resumed->downloadedBytes(), 60000u);
  EXPECT_EQ(files::ReadAll(partial), big);
  EXPECT_EQ(serve.ReadLine(), "GET /big.bin 206 bytes=40000-");

  mEngine.reset();  // closes its kept-alive connection, so the stop is prompt
  serve.Signal(SIGTERM);
  EXPECT_EQ(serve.Wait(5s), 0);
}

// A range that cannot be understood, has its ends reversed, overflows 64 bits or lists several
// parts is ignored and the whole file is sent. One that is well formed but covers no byte of the
// file is Unsatisfiable, which includes any range of an empty file.
TEST(ServeRulesTest, SingleRangesAreAnsweredInPart) {
  using serve::ServeRules;
  using K = ServeRules::Range::Kind;
  // Both ends of a range are inclusive, so 0-0 is one byte, and 90-200 of 100 bytes becomes 90 to
  // 99, ten bytes. A suffix counts from the end: -30 starts at 100 - 30 = 70, and -300 is cut to
  // the whole 100 bytes but stays a Part.
  struct Case {
    const char* header;
    uint64_t size;
    K kind;
    uint64_t start, length;
  } cases[] = {
      {"", 100, K::Whole, 0, 0},
      {"bytes=10-", 100, K::Part, 10, 90},
      {"bytes=0-0", 100, K::Part, 0, 1},
      {"bytes=90-200", 100, K::Part, 90, 10},  // the end is clipped
      {"bytes=-30", 100, K::Part, 70, 30},
      {"bytes=-300", 100, K::Part, 0, 100},
      {"bytes=100-", 100, K::Unsatisfiable, 0, 0},
      {"bytes=-0", 100, K::Unsatisfiable, 0, 0},
      {"bytes=0-", 0, K::Unsatisfiable, 0, 0},
      {"bytes=0-9,20-29", 100, K::Whole, 0, 0},  // several: the whole file
      {"bytes=20-10", 100, K::Whole, 0, 0},
      {"bytes=x-", 100, K::Whole, 0, 0},
      {"items=0-9", 100, K::Whole, 0, 0},
      {"bytes=99999999999999999999-", 100, K::Whole, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const ServeRules::Range r = ServeRules::ParseRange(c.header, c.size);
    EXPECT_EQ(r.kind, c.kind);
    // Start and length are compared only for a Part; the zeros in the other rows are fillers.
    if (c.kind == K::Part) {
      EXPECT_EQ(r.start, c.start);
      EXPECT_EQ(r.length, c.length);
    }
  }
}

}  // namespace
}  // namespace skiff
