// skiff run as a program: its options, exit statuses and screenshots, in a
// window (under Xvfb) and headless.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Files.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/Screenshot.h"

namespace skiff {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The code stays -1 when the program did not exit by itself, for instance when a signal ended it.
struct SkiffRun {
  int code = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// GoogleTest builds a new fixture for each test, so tests don't share a directory. Runs within one
// test do: they use the same data directory, and each overwrites the logs of the one before.
class SkiffTest : public ::testing::Test {
 protected:
  // Runs skiff on a game with no shipped files: the preload view comes up
  // and stays, its pipeline stopped at the missing settings.
  SkiffRun Skiff(const std::string& args, const std::string& env = "") {
    const fs::path out = mDir.path() / "out.log", err = mDir.path() / "err.log";
    // `env` goes in front of the program, where the shell reads NAME=value as a variable for this
    // command alone. The two streams go to separate files so that tests can compare each exactly.
    const std::string cmd = env + " " + SKIFF_BIN + " --streaming-assets '" + (mDir.path() / "none").string() +
                            "' --persistent-data '" + (mDir.path() / "data").string() + "' " + args + " >'" +
                            out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, files::ReadAll(out).value_or(""),
            files::ReadAll(err).value_or("")};
  }
  std::string Path(const std::string& name) const { return (mDir.path() / name).string(); }
  // The stream is a temporary, so the file is closed before a following Skiff call reads it.
  void Write(const std::string& name, const std::string& text) const { std::ofstream(Path(name)) << text; }

  test::TempDir mDir;
};

// The same five frames are run twice: once waiting for a text that gets logged, which exits with
// 0, and once for one that doesn't, which exits with 3.
TEST_F(SkiffTest, UntilThatNeverCameExitsWithStatusThree) {
  SkiffRun r = Skiff("--headless --no-splash --fixed-dt 0.02 --frames 5 --until 'Load Setting File'");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("App Preload..."), std::string::npos);
  r = Skiff("--headless --fixed-dt 0.02 --frames 5 --until 'never written'");
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.err, "skiff: \"never written\" was not logged in 5 frames\n");
}

TEST_F(SkiffTest, BadOptionsSayWhatIsWrongInOneLine) {
  struct Case {
    const char* args;
    const char* error;
  };
  const Case cases[] = {
      {"--frames 2.5", "skiff: --frames: takes a whole number of frames, 0 or more, not \"2.5\"\n"},
      {"--frames ten", "skiff: --frames: takes a whole number of frames, 0 or more, not \"ten\"\n"},
      {"--replay /no/such/file", "skiff: --replay /no/such/file: cannot read /no/such/file\n"},
  };
  for (const Case& c : cases) {
    const SkiffRun r = Skiff(std::string("--headless ") + c.args);
    EXPECT_NE(r.code, 0) << c.args;
    EXPECT_EQ(r.err, c.error) << c.args;
    // A normal run prints its preload line to standard output, so empty output shows that skiff
    // stopped before getting that far.
    EXPECT_EQ(r.out, "") << c.args;
  }
  Write("bad.replay", "1 tap 1 2\n2 jump\n");
  const SkiffRun r = Skiff("--headless --replay '" + Path("bad.replay") + "'");
  EXPECT_EQ(r.err, "skiff: --replay " + Path("bad.replay") +
                       ": line 2: unknown event \"jump\" (down, move, up, tap, "
                       "key, keydown, keyup, text)\n");
}

TEST_F(SkiffTest, WindowAndHeadlessRunsDrawTheSameFrame) {
  // The releases fall on frames 4 and 6, so all the input is over within the 8 frames before the
  // screenshot.
  Write("tap.replay", "3 tap 90 160\n5 key escape\n");
  // Both runs take the same arguments apart from the screenshot path and --headless; the fixed
  // time step keeps their animations at the same moment.
  const std::string args = "--no-splash --fixed-dt 0.02 --frames 8 --width 180 --height 320 --replay '" +
                           Path("tap.replay") + "' --screenshot ";
  const SkiffRun headless = Skiff("--headless " + args + "'" + Path("headless.png") + "'");
  ASSERT_EQ(headless.code, 0) << headless.err;
  const FrameImage off = test::LoadPng(Path("headless.png"));
  ASSERT_EQ(off.width, 180);
  ASSERT_EQ(off.height, 320);

  // Skipping leaves the test here, after the headless half has already been checked.
  if (std::system("command -v Xvfb >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "Xvfb is not installed (tools/bootstrap installs it)";
  // Xvfb picks a free display and says which on the descriptor given.
  test::ChildProcess xvfb({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"});
  // Xvfb writes the number once it is ready, so this read also waits for the display. A reply of
  // 99 becomes DISPLAY=:99 below.
  const std::string display = xvfb.ReadLine(10s);
  ASSERT_FALSE(display.empty()) << "Xvfb did not start";
  const SkiffRun window = Skiff(args + "'" + Path("window.png") + "'", "DISPLAY=:" + display);
  ASSERT_EQ(window.code, 0) << window.err;
  // Without this check, a run that went headless would be compared with another headless one and
  // prove nothing.
  EXPECT_EQ(window.out.find("running headless"), std::string::npos) << window.out;
  const FrameImage shown = test::LoadPng(Path("window.png"));
  // The sizes are asserted first because the loop below indexes both images by the length of one.
  ASSERT_EQ(shown.width, 180);
  ASSERT_EQ(shown.height, 320);
  size_t differ = 0;
  // Counts colour bytes, not pixels: a difference of 8 passes and 9 adds one, which leaves room
  // for small rounding differences in drawing.
  for (size_t i = 0; i < off.rgba.size(); ++i) differ += std::abs(int{off.rgba[i]} - int{shown.rgba[i]}) > 8;
  EXPECT_EQ(differ, 0u);
}

}  // namespace
}  // namespace skiff
