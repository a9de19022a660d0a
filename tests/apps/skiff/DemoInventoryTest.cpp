// The demo's inventory screen played headless: the content packed by
// skiff-pack and served by skiff-serve on loopback, skiff opening the
// inventory over the world screen with the key I, then a swipe on the
// pager, a choice in the sort dropdown, a fling of the grid and a tap on a
// cell, all replayed. The scripts log each; the last frame matches its reference.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/apps/skiff/DemoRun.h"
#include "tests/support/Screenshot.h"

namespace skiff {
namespace {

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

TEST(DemoInventoryTest, ReplayedSwipeChoiceAndTapAreLoggedAndTheLastFrameMatches) {
  test::DemoRun demo;
  std::string error, text;
  ASSERT_TRUE(demo.Prepare(error)) << error;
  ASSERT_EQ(demo.Play(kReplay, "Demo: item", text), 0) << text;
  EXPECT_EQ(text.find("rror"), std::string::npos) << "no script or content error\n" << text;

  // In the reversed order entry k shows 10,000 - k + 1; the fling took the
  // grid down 17 rows, so the tapped cell holds entry 4 x 19 = 76: pooled
  // views were re-bound as they scrolled and their taps carry the data.
  EXPECT_EQ(test::DemoRun::Lines(text, "Demo: inventory shown"), (std::vector<std::string>{
                                                                     "Demo: inventory shown, 10000 items in 3 pockets",
                                                                     "Demo: inventory page 2 of 3",
                                                                     "Demo: inventory sorted Last first",
                                                                     "Demo: item 9925 tapped",
                                                                 }))
      << text;

  const FrameImage frame = test::LoadPng(demo.shot());
  ASSERT_EQ(frame.width, 360);
  EXPECT_TRUE(test::MatchesReference(frame, "demo_inventory"));
}

}  // namespace
}  // namespace skiff
