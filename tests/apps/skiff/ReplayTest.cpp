/*
 * Pins down the replay text format: how lines become events looked up by section and frame, and
 * what is reported for text that can't be read. Taps and key presses each expand into a press and
 * a release one frame later, which is why sizes and last frames exceed what the lines alone
 * suggest. The first two tests parse good text and query the result; the last checks exact
 * messages and that a failed parse leaves nothing behind.
 */
#include "apps/skiff/Replay.h"

#include <gtest/gtest.h>

namespace skiff::app {
namespace {

using T = PlatformEventType;

TEST(ReplayTest, ReadsEventsByFrame) {
  Replay r;
  std::string error;
  // The text also covers comments, empty lines, a carriage return before the newline and leading
  // spaces, none of which may yield an event or an error.
  ASSERT_TRUE(
      r.Parse("# a comment\n"
              "\n"
              "3 tap 10 20\r\n"
              "3 down 1.5 2 4\n"
              "  5 move 7 8 4\n"
              "6 up 7 8 4\n"
              "9 key Escape\n"
              "9 key back\n"
              "10 keydown f12\n"
              "11 keyup a\n"
              "12 text 你好 world\n",
              &error))
      << error;
  // One tap and two keys give two events each, the other six lines one each: 6 + 6 = 12.
  EXPECT_EQ(r.size(), 12u);
  EXPECT_EQ(r.lastFrame(), 12);
  ASSERT_EQ(r.EventsAt(3).size(), 2u);
  const PlatformEvent& tap = r.EventsAt(3)[0];
  EXPECT_EQ(tap.type, T::PointerDown);
  EXPECT_EQ(tap.x, 10);
  EXPECT_EQ(tap.y, 20);
  EXPECT_EQ(tap.pointerId, -1);  // the mouse
  EXPECT_FALSE(tap.touch);
  // The optional third number is a finger id, and giving one turns the pointer into a touch.
  const PlatformEvent& finger = r.EventsAt(3)[1];
  EXPECT_EQ(finger.pointerId, 4);
  EXPECT_TRUE(finger.touch);
  EXPECT_EQ(finger.x, 1.5f);
  // The tap's release and the key's come one frame later, after that frame's own.
  ASSERT_EQ(r.EventsAt(4).size(), 1u);
  EXPECT_EQ(r.EventsAt(4)[0].type, T::PointerUp);
  EXPECT_EQ(r.EventsAt(5)[0].type, T::PointerMove);
  ASSERT_EQ(r.EventsAt(9).size(), 2u);
  EXPECT_EQ(r.EventsAt(9)[0].key, PlatformKey::ESCAPE);
  EXPECT_EQ(r.EventsAt(9)[1].key, PlatformKey::ESCAPE);  // back is escape
  // The releases of the two keys pressed in frame 9 fill places 0 and 1, so the f12 press is at
  // index 2.
  ASSERT_EQ(r.EventsAt(10).size(), 3u);
  EXPECT_EQ(r.EventsAt(10)[2].key, PlatformKey::F1 + 11);
  EXPECT_EQ(r.EventsAt(11)[0].key, 'a');
  EXPECT_EQ(r.EventsAt(11)[0].type, T::KeyUp);
  EXPECT_EQ(r.EventsAt(12)[0].text, "你好 world");
  EXPECT_TRUE(r.EventsAt(7).empty());
}

TEST(ReplayTest, SectionsAfterALogLineCountTheirOwnFrames) {
  Replay r;
  std::string error;
  ASSERT_TRUE(
      r.Parse("2 tap 1 1\n"
              "after Demo: world shown\n"
              "1 tap 5 6\n"
              "3 key a\n"
              "after Demo: arrived at 3 4\n"
              "2 down 7 8\n",
              &error))
      << error;
  // Text before the first "after" line forms section 0 with an empty marker, so two such lines
  // make three sections.
  ASSERT_EQ(r.sections(), 3u);
  EXPECT_EQ(r.marker(0), "");
  EXPECT_EQ(r.marker(1), "Demo: world shown");
  EXPECT_EQ(r.marker(2), "Demo: arrived at 3 4");
  // Section 0 has 2 events from its tap, section 1 has 4 from a tap and a key, section 2 has 1
  // from a bare down.
  EXPECT_EQ(r.size(), 7u);
  // The tap is at frame 2 and its release at 3; the release at frame 4 of section 1 doesn't count
  // here.
  EXPECT_EQ(r.lastFrame(), 3) << "the first section's own";
  // The arguments are section, then frame, and frames start over in every section.
  ASSERT_EQ(r.EventsAt(1, 1).size(), 1u);
  EXPECT_EQ(r.EventsAt(1, 1)[0].x, 5);
  EXPECT_EQ(r.EventsAt(1, 2)[0].type, T::PointerUp);
  EXPECT_EQ(r.EventsAt(1, 4)[0].type, T::KeyUp);
  EXPECT_EQ(r.EventsAt(2, 2)[0].x, 7);
  EXPECT_TRUE(r.EventsAt(0, 1).empty());
  EXPECT_TRUE(r.EventsAt(3, 2).empty()) << "no such section";
}

TEST(ReplayTest, RejectsBadLinesNamingThem) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Two limits are easy to miss: a number too big to hold is reported as not whole, and a tap on
  // frame 1000000000 is refused because its release would fall past the last allowed frame.
  const Case cases[] = {
      {"x tap 1 2", "line 1: the frame \"x\" is not a whole number"},
      {"1 tap 1 2\n2.5 tap 1 2", "line 2: the frame \"2.5\" is not a whole number"},
      {"0 tap 1 2", "line 1: the frame must be from 1 to 1000000000"},
      {"99999999999999999999 tap 1 2", "line 1: the frame \"99999999999999999999\" is not a whole number"},
      {"1", "line 1: an event kind must follow the frame"},
      {"1 tap 5", "line 1: tap needs a position: X Y"},
      {"1 down 1 2 -1", "line 1: a finger id is 0 or more"},
      {"1 down 1 2 x", "line 1: the finger id is not a whole number"},
      {"1 down 1 2 3 4", "line 1: unexpected \"4\""},
      {"1 key", "line 1: key needs a key name"},
      {"1 key shift-q", "line 1: unknown key \"shift-q\""},
      {"1 key f13", "line 1: unknown key \"f13\""},
      {"1 key a b", "line 1: unexpected \"b\""},
      {"1 text", "line 1: text needs something to type"},
      {"1 swipe 1 2", "line 1: unknown event \"swipe\" (down, move, up, tap, key, keydown, keyup, text)"},
      {"1000000000 tap 1 2", "line 1: a tap needs a frame after it"},
      {"1 tap 1 2\nafter   ", "line 2: after needs the text of a log line to wait for"},
  };
  for (const Case& c : cases) {
    Replay r;
    std::string error;
    EXPECT_FALSE(r.Parse(c.text, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    // In the cases whose first line is good, that line's events must be gone too.
    EXPECT_EQ(r.size(), 0u);
  }
  Replay r;
  std::string error;
  // An unreadable path is reported without a line number, since no line was parsed.
  EXPECT_FALSE(r.Load("/no/such/replay.txt", &error));
  EXPECT_EQ(error, "cannot read /no/such/replay.txt");
}

}  // namespace
}  // namespace skiff::app
