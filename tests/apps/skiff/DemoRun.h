#pragma once
// The demo game played headless for a test: its content packed by
// skiff-pack, served by skiff-serve on loopback, and skiff run at 360 x 640
// with a replay until a log line, ending with a screenshot.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/EngineFixture.h"

namespace skiff::test {

class DemoRun {
 public:
  // Packs and serves the demo; false with `error` when either failed.
  bool Prepare(std::string& error);
  // Runs skiff with `replay` until a line holds `until`; the exit code,
  // with the log in `log`. The last frame is at shot().
  int Play(const std::string& replay, const std::string& until, std::string& log);
  std::string shot() const { return (mDir.path() / "last.png").string(); }

  // The log's "Demo: " lines from the first that begins with `from`, less
  // the hidden main screen's own timers.
  static std::vector<std::string> Lines(const std::string& log, const std::string& from);

 private:
  TempDir mDir;
  std::string mUrl;
  struct Server;
  std::shared_ptr<Server> mServer;
};

}  // namespace skiff::test
