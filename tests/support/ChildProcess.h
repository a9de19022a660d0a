#pragma once
// A program run for real by a test, its standard output read line by line
// with a deadline; killed with the test when it still runs.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace skiff::test {

class ChildProcess {
 public:
  // args[0] is the program's path.
  explicit ChildProcess(std::vector<std::string> args);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line, or "" once the deadline passes or the output ends.
  std::string ReadLine(std::chrono::milliseconds limit = std::chrono::seconds(5));
  // Exit status (128 + signal when killed), or -1 while still running after `limit`.
  int Wait(std::chrono::milliseconds limit);
  void Signal(int sig);

 private:
  pid_t mPid = -1;
  int mOut = -1;
  std::string mBuffer;
};

}  // namespace skiff::test
