// The demo game played headless: its content packed by skiff-pack, served
// by skiff-serve on loopback, and skiff walking the world screen's Tiled
// level by replayed presses. The scripts log the pressed cells, the step
// and stop messages and the arrival; the last frame matches its reference.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/apps/skiff/DemoRun.h"
#include "tests/support/Screenshot.h"

namespace skiff {
namespace {

// Each press waits for the log line of the screen or walk before it, so
// loading and walking (on the wall clock) may take any number of frames.
constexpr const char* kReplay =
    "after Demo: world shown\n"
    "30 tap 293 560\n"  // cell (5, 10): the house's door
    "after Demo: arrived at 5 10\n"
    "30 tap 313 80\n"  // cell (7, 4), down the lane
    "after Demo: arrived at 7 4\n"
    "30 tap 47 613\n";  // cell (4, 11): the roof, blocked

TEST(DemoWorldTest, ReplayedPressesWalkTheLevelAndTheLastFrameMatches) {
  test::DemoRun demo;
  std::string error, text;
  ASSERT_TRUE(demo.Prepare(error)) << error;
  ASSERT_EQ(demo.Play(kReplay, "Demo: no way to", text), 0) << text;

  // The walk, in order; steps come at the start of every segment and then
  // every half second, so their number depends on the machine.
  std::vector<std::string> walk;
  std::vector<std::string> door;  // what came before the door's trigger
  int steps = 0;
  for (const std::string& line : test::DemoRun::Lines(text, "Demo: world shown")) {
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

  const FrameImage frame = test::LoadPng(demo.shot());
  ASSERT_EQ(frame.width, 360);
  EXPECT_TRUE(test::MatchesReference(frame, "demo_world_walk"));
}

}  // namespace
}  // namespace skiff
