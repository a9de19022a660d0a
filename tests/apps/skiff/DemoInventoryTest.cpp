// The demo's inventory screen played headless: the content packed by
// skiff-pack and served by skiff-serve on loopback, skiff opening the
// inventory over the world screen with the key I, then a swipe on the
// pager, a choice in the sort dropdown, a fling of the grid and a tap on a
// cell, all replayed. The scripts log each; the last frame matches its reference.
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

// Screen pixels of a 360 x 640 window, from the bottom left: the UI is laid
// out on 720 x 1280, so every point is half the canvas one.
constexpr const char* kReplay =
    "after Demo: world shown\n"
    "30 key i\n"
    "after Demo: inventory shown\n"
    "30 down 300 480\n"  // the pager, swiped 200 pixels to the left
    "31 move 290 480\n"
    "32 move 250 480\n"
    "33 move 200 480\n"
    "34 move 150 480\n"
    "35 move 100 480\n"
    "36 up 100 480\n"
    "after Demo: inventory page\n"
    "40 tap 180 400\n"  // the sort dropdown opens its list below it
    "70 tap 180 330\n"  // its second row
    "after Demo: inventory sorted\n"
    "30 down 180 150\n"  // a fling up the grid, which glides on
    "31 move 180 170\n"
    "32 move 180 230\n"
    "33 move 180 300\n"
    "34 move 180 370\n"
    "35 move 180 450\n"
    "36 up 180 450\n"
    "240 tap 300 240\n";  // the cell in row 2, column 4 of the view

int Shell(const std::string& cmd) {
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The inventory's own lines, from the one that says it is shown.
std::vector<std::string> InventoryLines(const std::string& log) {
  std::vector<std::string> out;
  size_t at = 0;
  bool shown = false;
  while (at < log.size()) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(at, end - at);
    at = end + 1;
    shown = shown || line.rfind("Demo: inventory shown", 0) == 0;
    if (!shown || line.rfind("Demo: ", 0) != 0) continue;
    if (line.rfind("Demo: language", 0) == 0 || line.rfind("Demo: nobody", 0) == 0 || line.rfind("Demo: music", 0) == 0)
      continue;  // the hidden main screen's own timers
    out.push_back(line);
  }
  return out;
}

TEST(DemoInventoryTest, ReplayedSwipeChoiceAndTapAreLoggedAndTheLastFrameMatches) {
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

  const fs::path replay = dir.path() / "inventory.replay", log = dir.path() / "run.log", shot = dir.path() / "last.png";
  std::ofstream(replay) << kReplay;
  const int code = Shell("timeout 120 " + std::string(SKIFF_BIN) +
                         " --headless --fixed-dt 0.0166667 --frames 5000000 --no-splash --width 360 --height 640" +
                         " --until 'Demo: item' --replay '" + replay.string() + "' --streaming-assets '" +
                         (out / "StreamingAssets").string() + "' --persistent-data '" + (dir.path() / "data").string() +
                         "' --screenshot '" + shot.string() + "' >'" + log.string() + "' 2>&1");
  const std::string text = files::ReadAll(log).value_or("");
  ASSERT_EQ(code, 0) << text;
  EXPECT_EQ(text.find("rror"), std::string::npos) << "no script or content error\n" << text;

  // In the reversed order entry k shows 10,000 - k + 1; the fling took the
  // grid down 17 rows, so the tapped cell holds entry 4 x 19 = 76: pooled
  // views were re-bound as they scrolled and their taps carry the data.
  EXPECT_EQ(InventoryLines(text), (std::vector<std::string>{
                                      "Demo: inventory shown, 10000 items in 3 pockets",
                                      "Demo: inventory page 2 of 3",
                                      "Demo: inventory sorted Last first",
                                      "Demo: item 9925 tapped",
                                  }))
      << text;

  const FrameImage frame = test::LoadPng(shot.string());
  ASSERT_EQ(frame.width, 360);
  EXPECT_TRUE(test::MatchesReference(frame, "demo_inventory"));
}

}  // namespace
}  // namespace skiff
