/*
 * Checks how the engine takes its platform from the start options and what Application and Screen
 * then report. The fixture switches off the automatic engine, so each test fills in its own
 * options and builds the engine itself. A platform that cannot open a window is replaced by the
 * null one, and settings made on one engine must not show up in the next.
 */
#include "engine/platform/Platform.h"

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/platform/backends/null/NullPlatform.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

// A device without a display: opening the window fails.
class NoDisplayPlatform final : public Platform {
 public:
  std::string name() const override { return "nodisplay"; }
  // The failure that makes the engine look elsewhere; the other members just give empty answers.
  bool CreateWindow(const WindowSettings&) override { return false; }
  void SetWindowSize(int, int) override {}
  void SetWindowTitle(const std::string&) override {}
  std::string windowTitle() const override { return {}; }
  DisplayInfo display() const override { return {}; }
  void Quit() override {}

 protected:
  void PollDevice(std::vector<PlatformEvent>&) override {}
};

class PlatformTest : public test::EngineTest {
 protected:
  // Done in the constructor because googletest calls SetUp after it, and by then the choice must
  // be made.
  PlatformTest() { mAutoEngine = false; }
};

TEST_F(PlatformTest, ApplicationAndScreenReadTheStartOptionsAndTheChosenPlatform) {
  EngineOptions o = TempOptions();
  o.identifier = "com.example.game";
  o.screenWidth = 1080;
  o.screenHeight = 2340;
  o.screenDpi = 440;
  o.windowTitle = "Game";
  // Counts the calls of the factory, to show that one platform is made and kept through the steps
  // that follow.
  int made = 0;
  o.platform = [&made] {
    ++made;
    return NullPlatform::Create();
  };
  MakeEngine(o);
  Step(2);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(Application::persistentDataPath(), o.persistentDataPath);
  EXPECT_EQ(Application::streamingAssetsPath(), o.streamingAssetsPath);
  EXPECT_EQ(Application::dataPath(), o.dataPath);
  EXPECT_EQ(Application::identifier(), "com.example.game");
  EXPECT_EQ(Screen::width(), 1080);
  EXPECT_EQ(Screen::height(), 2340);
  EXPECT_FLOAT_EQ(Screen::dpi(), 440);
  auto& platform = dynamic_cast<NullPlatform&>(mEngine->platform());
  EXPECT_TRUE(platform.windowCreated());
  EXPECT_EQ(platform.windowTitle(), "Game");
}

TEST_F(PlatformTest, WithoutADisplayTheEngineRunsOnTheNullPlatform) {
  EngineOptions o = TempOptions();
  o.platform = [] { return std::make_unique<NoDisplayPlatform>(); };
  MakeEngine(o);
  EXPECT_TRUE(mConsole->Contains("No window on platform nodisplay; running headless")) << mConsole->Dump();
  EXPECT_EQ(mEngine->platform().name(), "null");
  // No size was set in the options here, so the null platform shows the default one.
  EXPECT_EQ(Screen::width(), 720);
  EXPECT_EQ(Screen::height(), 1280);
}

TEST_F(PlatformTest, PauseFrameRateAndSleepBelongToOneEngine) {
  // The second round does the checking: its engine must start from the defaults although the first
  // round left pause, frame rate and sleep changed.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    MakeEngine(TempOptions());
    EXPECT_FALSE(Application::isPaused());
    EXPECT_EQ(Application::targetFrameRate(), -1);
    EXPECT_EQ(Screen::sleepTimeout(), static_cast<int>(SleepTimeout::SystemSetting));
    Application::Pause(true);
    Application::setTargetFrameRate(30);
    Screen::setSleepTimeout(static_cast<int>(SleepTimeout::NeverSleep));
    EXPECT_TRUE(Application::isPaused());
    EXPECT_EQ(Application::targetFrameRate(), 30);
    EXPECT_EQ(Screen::sleepTimeout(), static_cast<int>(SleepTimeout::NeverSleep));
  }
}

}  // namespace
}  // namespace skiff
