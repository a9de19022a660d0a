// The demo game played headless: its content packed by skiff-pack, served
// by skiff-serve on loopback, and skiff walking the world screen's Tiled
// level by replayed presses. The scripts log the pressed cells, the step
// and stop messages and the arrival; the last frame matches its reference.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Files.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/Screenshot.h"

namespace skiff {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each press waits for the log line of the screen or walk before it, so
// loading and walking (on the wall clock) may take any number of frames.
constexpr const char* kReplay =
    "after Demo: world shown\n"
    "30 tap 293 560\n"  // cell (5, 10): the house's door
    "after Demo: arrived at 5 10\n"
    "30 tap 313 80\n"  // cell (7, 4), down the lane
    "after Demo: arrived at 7 4\n"
    "30 tap 47 613\n";  // cell (4, 11): the roof, blocked

int Shell(const std::string& cmd) {
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> DemoLines(const std::string& log) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < log.size()) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(at, end - at);
    if (line.rfind("Demo: ", 0) == 0) out.push_back(line);
    at = end + 1;
  }
  return out;
}

TEST(DemoWorldTest, ReplayedPressesWalkTheLevelAndTheLastFrameMatches) {
  test::TempDir dir;
  const fs::path out = dir.path() / "out";
  fs::create_directories(out / "server");
  test::ChildProcess serve({SKIFF_SERVE_BIN, (out / "server").string(), "--host", "127.0.0.1", "--port", "0"});
  const std::string ready = serve.ReadLine(10s);
  const size_t http = ready.find("http://");
  ASSERT_NE(http, std::string::npos) << "skiff-serve said: " << ready;
  const std::string url = ready.substr(http, ready.find(' ', http) - http);

  const fs::path packLog = dir.path() / "pack.log";
  ASSERT_EQ(Shell(std::string(SKIFF_PACK_BIN) + " '" + SKIFF_DEMO_CONTENT + "' '" + out.string() + "' --server " + url +
                  " --quiet >'" + packLog.string() + "' 2>&1"),
            0)
      << files::ReadAll(packLog).value_or("");

  const fs::path replay = dir.path() / "walk.replay", log = dir.path() / "run.log", shot = dir.path() / "last.png";
  std::ofstream(replay) << kReplay;
  // The walker keeps the wall clock: frames are bounded by the timeout.
  const int code = Shell("timeout 120 " + std::string(SKIFF_BIN) +
                         " --headless --fixed-dt 0.0166667 --frames 5000000 --no-splash --width 360 --height 640" +
                         " --until 'Demo: no way to' --replay '" + replay.string() + "' --streaming-assets '" +
                         (out / "StreamingAssets").string() + "' --persistent-data '" + (dir.path() / "data").string() +
                         "' --screenshot '" + shot.string() + "' >'" + log.string() + "' 2>&1");
  const std::string text = files::ReadAll(log).value_or("");
  ASSERT_EQ(code, 0) << text;

  // The walk, in order; steps come at the start of every segment and then
  // every half second, so their number depends on the machine.
  std::vector<std::string> walk;
  std::vector<std::string> door;  // what came before the door's trigger
  int steps = 0;
  bool started = false;
  for (const std::string& line : DemoLines(text)) {
    started = started || line.rfind("Demo: world shown", 0) == 0;
    if (!started) continue;
    if (line.rfind("Demo: step from ", 0) == 0) {
      ++steps;
      continue;
    }
    // Physics reports the door after its step: before or in the frame of
    // the stop, whichever a slow frame makes it.
    if (line == "Demo: entered door 1") {
      door = walk;
      continue;
    }
    if (line.rfind("Demo: language", 0) == 0 || line.rfind("Demo: nobody", 0) == 0 || line.rfind("Demo: music", 0) == 0)
      continue;  // the hidden main screen's own timers
    walk.push_back(line);
  }
  EXPECT_EQ(walk, (std::vector<std::string>{
                      "Demo: world shown, village of 20 x 15 cells, the hero at (2, 5)",
                      "Demo: cell 5 10 pressed",
                      "Demo: walking 3 points to 5 10",
                      "Demo: stop at (5, 10) facing 3",
                      "Demo: arrived at 5 10",
                      "Demo: cell 7 4 pressed",
                      "Demo: walking 3 points to 7 4",
                      "Demo: stop at (7, 4) facing 2",
                      "Demo: arrived at 7 4",
                      "Demo: cell 4 11 pressed",
                      "Demo: no way to 4 11",
                  }))
      << text;
  ASSERT_GE(door.size(), 3u) << "the door's trigger was not entered on the way in\n" << text;
  EXPECT_EQ(door[2], "Demo: walking 3 points to 5 10");
  EXPECT_LE(door.size(), 5u) << "entered before the next press";
  EXPECT_NE(text.find("Demo: step from (2, 5) to (5, 5)"), std::string::npos) << "the first segment's step";
  EXPECT_NE(text.find("Demo: step from (5, 5) to (5, 9)"), std::string::npos) << "the second one's, 1 s ahead";
  EXPECT_NE(text.find("Demo: step from (5, 4) to (7, 4)"), std::string::npos);
  EXPECT_GE(steps, 4);

  const FrameImage frame = test::LoadPng(shot.string());
  ASSERT_EQ(frame.width, 360);
  EXPECT_TRUE(test::MatchesReference(frame, "demo_world_walk"));
}

}  // namespace
}  // namespace skiff
