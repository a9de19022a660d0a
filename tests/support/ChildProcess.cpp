/*
 * Forks a program with its standard output on a pipe, then reads and reaps it under deadlines.
 * mPid is positive only while there is a child to reap, and mOut is the pipe's read end; both stay
 * -1 when the constructor gives up early, which turns the other methods into no-ops.
 */
#include "tests/support/ChildProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace skiff::test {

using namespace std::chrono_literals;

ChildProcess::ChildProcess(std::vector<std::string> args) {
  int fds[2];
  if (args.empty() || ::pipe(fds) != 0) return;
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
  // The parent has closed its write end by now; otherwise read would never report the end of the
  // output.
  mOut = fds[0];
}

ChildProcess::~ChildProcess() {
  if (mPid > 0 && Wait(0ms) < 0) {
    ::kill(mPid, SIGKILL);
    ::waitpid(mPid, nullptr, 0);
  }
  if (mOut >= 0) ::close(mOut);
}

std::string ChildProcess::ReadLine(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // One read may bring several lines: "a\nb\n" returns "a" and keeps "b\n" for the next call.
    auto nl = mBuffer.find('\n');
    if (nl != std::string::npos) {
      std::string line = mBuffer.substr(0, nl);
      mBuffer.erase(0, nl + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0 || mOut < 0) return "";
    pollfd p{mOut, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return "";
    char buf[4096];
    const ssize_t n = ::read(mOut, buf, sizeof buf);
    if (n <= 0) return "";
    mBuffer.append(buf, static_cast<size_t>(n));
  }
}

int ChildProcess::Wait(std::chrono::milliseconds limit) {
  if (mPid <= 0) return -1;
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    if (::waitpid(mPid, &status, WNOHANG) == mPid) {
      // A reaped pid may be reused by the system, so it must not be signalled again.
      mPid = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (std::chrono::steady_clock::now() >= end) return -1;
    std::this_thread::sleep_for(5ms);
  }
}

void ChildProcess::Signal(int sig) {
  if (mPid > 0) ::kill(mPid, sig);
}

}  // namespace skiff::test
