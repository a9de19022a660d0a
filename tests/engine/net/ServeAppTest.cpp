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

#include "engine/core/Files.h"
#include "engine/net/WebRequest.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

using namespace std::chrono_literals;

// A child process whose stdout is read line by line with a deadline.
class ServeProcess {
 public:
  explicit ServeProcess(std::vector<std::string> args) {
    args.insert(args.begin(), SKIFF_SERVE_PATH);
    int fds[2];
    if (::pipe(fds) != 0) return;
    mPid = ::fork();
    if (mPid == 0) {
      ::dup2(fds[1], 1);
      ::close(fds[0]);
      ::close(fds[1]);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    mOut = fds[0];
  }
  ~ServeProcess() {
    if (mPid > 0 && Wait(0ms) < 0) {
      ::kill(mPid, SIGKILL);
      ::waitpid(mPid, nullptr, 0);
    }
    if (mOut >= 0) ::close(mOut);
  }

  // The next line, or "" once the deadline passes or the output ends.
  std::string ReadLine(std::chrono::milliseconds limit = 5s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      auto nl = mBuffer.find('\n');
      if (nl != std::string::npos) {
        std::string line = mBuffer.substr(0, nl);
        mBuffer.erase(0, nl + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return "";
      pollfd p{mOut, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return "";
      char buf[4096];
      const ssize_t n = ::read(mOut, buf, sizeof buf);
      if (n <= 0) return "";
      mBuffer.append(buf, static_cast<size_t>(n));
    }
  }

  // Exit status, or -1 while still running after `limit`.
  int Wait(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      int status = 0;
      if (::waitpid(mPid, &status, WNOHANG) == mPid) {
        mPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (std::chrono::steady_clock::now() >= end) return -1;
      std::this_thread::sleep_for(5ms);
    }
  }
  void Signal(int sig) { ::kill(mPid, sig); }

 private:
  pid_t mPid = -1;
  int mOut = -1;
  std::string mBuffer;
};

// The status line a raw request gets, sent byte for byte (no clean-up of
// the path as a client library would do).
std::string RawStatus(int port, const std::string& target) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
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
    while (reply.find("\r\n") == std::string::npos && (n = ::read(fd, buf, sizeof buf)) > 0)
      reply.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return reply.substr(0, reply.find("\r\n"));
}

class ServeAppTest : public test::EngineTest {
 protected:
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

TEST_F(ServeAppTest, ServesTheFolderOnlyAndStopsOnSigterm) {
  const auto site = mDir.path() / "site";
  ASSERT_TRUE(files::WriteAtomic(site / "pack" / "ver.json", "{\"v\":2}"));
  ASSERT_TRUE(files::WriteAtomic(mDir.path() / "secret.txt", "secret"));

  ServeProcess serve({site.string(), "--port", "0", "--fail-every", "7"});
  const std::string ready = serve.ReadLine();
  const std::string prefix = "skiff-serve: serving " + site.string() + " on http://127.0.0.1:";
  ASSERT_EQ(ready.rfind(prefix, 0), 0u) << ready;
  const int port = std::stoi(ready.substr(prefix.size()));
  const std::string base = "http://127.0.0.1:" + std::to_string(port);

  for (const char* escape : {"/../secret.txt", "/pack/../../secret.txt", "//etc/hostname", "/%2e%2e/secret.txt"}) {
    SCOPED_TRACE(escape);
    EXPECT_EQ(RawStatus(port, escape).substr(0, 12), "HTTP/1.1 404");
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

  mEngine.reset();  // closes its kept-alive connection, so the stop is prompt
  serve.Signal(SIGTERM);
  EXPECT_EQ(serve.Wait(5s), 0);
}

}  // namespace
}  // namespace skiff
