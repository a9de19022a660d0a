/*
 * Runs the demo's server, packer and game as separate processes that share one temporary
 * directory. Prepare comes first: it starts the server, learns its address from the line it
 * prints, and gives that address to the packer, whose output Play then points skiff at. The server
 * is kept in a member, so it is still there when Play runs. Lines works on the log Play hands back
 * and needs no other state.
 */
#include "tests/apps/skiff/DemoRun.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "engine/core/Files.h"
#include "tests/support/ChildProcess.h"

namespace skiff::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Complete only in this file; the shared_ptr in the header can hold it because make_shared records
// how to destroy it. Port 0 lets the system pick a free port, so the real one has to be read from
// the server's output.
struct DemoRun::Server {
  explicit Server(const fs::path& root)
      : process({SKIFF_SERVE_BIN, root.string(), "--host", "127.0.0.1", "--port", "0"}) {}
  ChildProcess process;
};

namespace {
// The exit code is unpacked from the wait status: on Linux exit 3 arrives as 768. Death by a
// signal, or a failed system call, gives -1.
int Shell(const std::string& cmd) {
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

bool DemoRun::Prepare(std::string& error) {
  const fs::path out = mDir.path() / "out";
  fs::create_directories(out / "server");
  mServer = std::make_shared<Server>(out / "server");
  const std::string ready = mServer->process.ReadLine(10s);
  const size_t http = ready.find("http://");
  if (http == std::string::npos) {
    error = "skiff-serve said: " + ready;
    return false;
  }
  // The address ends at the next space; with none, the huge count makes substr take the rest of
  // the line.
  mUrl = ready.substr(http, ready.find(' ', http) - http);
  const fs::path packLog = mDir.path() / "pack.log";
  if (Shell(std::string(SKIFF_PACK_BIN) + " '" + SKIFF_DEMO_CONTENT + "' '" + out.string() + "' --server " + mUrl +
            " --quiet >'" + packLog.string() + "' 2>&1") != 0) {
    error = files::ReadAll(packLog).value_or("");
    return false;
  }
  return true;
}

int DemoRun::Play(const std::string& replay, const std::string& until, std::string& log) {
  const fs::path file = mDir.path() / "run.replay", logFile = mDir.path() / "run.log";
  // The temporary stream closes at the end of this statement, so the replay is fully on disk
  // before skiff opens it.
  std::ofstream(file) << replay;
  // The walkers keep the wall clock: frames are bounded by the timeout.
  const int code =
      Shell("timeout 120 " + std::string(SKIFF_BIN) +
            " --headless --fixed-dt 0.0166667 --frames 5000000 --no-splash --width 360 --height 640" + " --until '" +
            until + "' --replay '" + file.string() + "' --streaming-assets '" +
            (mDir.path() / "out" / "StreamingAssets").string() + "' --persistent-data '" +
            (mDir.path() / "data").string() + "' --screenshot '" + shot() + "' >'" + logFile.string() + "' 2>&1");
  log = files::ReadAll(logFile).value_or("");
  return code;
}

std::vector<std::string> DemoRun::Lines(const std::string& log, const std::string& from) {
  std::vector<std::string> out;
  bool started = false;
  size_t at = 0;
  while (at < log.size()) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(at, end - at);
    at = end + 1;
    // Once set this stays set, so the line that begins with `from` is itself kept, along with the
    // later ones that pass the filters below.
    started = started || line.rfind(from, 0) == 0;
    if (!started || line.rfind("Demo: ", 0) != 0) continue;
    if (line.rfind("Demo: language", 0) == 0 || line.rfind("Demo: nobody", 0) == 0 || line.rfind("Demo: music", 0) == 0)
      continue;
    out.push_back(line);
  }
  return out;
}

}  // namespace skiff::test
