/*
 * Checks that the AppFacade singleton and the static settings around it return to their defaults,
 * whether through Reset or through the end of an engine. Dirty registers and changes things, one
 * of the two resets follows, and ExpectFresh compares the state with the defaults. Because this
 * state is static, whatever survived would leak into the next engine or test.
 */
#include <gtest/gtest.h>

#include "shell/core/AppConst.h"
#include "shell/core/AppFacade.h"
#include "shell/core/Config.h"
#include "shell/core/LuaConst.h"
#include "shell/core/Manager.h"
#include "shell/core/NotiConst.h"
#include "tests/support/ShellFixture.h"

namespace skiff::shell {
namespace {

// Counts what it hears into a counter the test owns.
class Recorder : public mvc::Mediator {
 public:
  // The counter lives in the test, so it can still be read after the facade has destroyed the
  // mediator.
  explicit Recorder(int* heard) : Mediator("Recorder"), mHeard(heard) {}
  std::vector<std::string> ListNotificationInterests() const override { return {NotiConst::UPDATE_PROGRESS}; }
  void HandleNotification(const mvc::Notification&) override { ++*mHeard; }

 private:
  int* mHeard;
};

// Does nothing when run; it only gives the name "Custom" something to be registered with.
class Noop : public mvc::SimpleCommand {};

class AppFacadeTest : public test::ShellTest {
 protected:
  // Every registration a test or a script can leave behind, and every value
  // it can change.
  void Dirty(int* heard) {
    AppFacade* app = AppFacade::Instance();
    app->Startup(SceneObject::Create("main"));
    app->AddManager<Manager>();
    app->RegisterMediator(std::make_unique<Recorder>(heard));
    app->RegisterCommand<Noop>("Custom");
    // Takes away a built-in command, so a reset has to put defaults back as well as drop
    // additions.
    app->RemoveCommand(NotiConst::STARTUP);
    AppConst::OS = "ios";
    AppConst::AppVersion = "2.0";
    AppConst::AppID = "id";
    AppConst::AppChannel = "store";
    AppConst::ConfigURI = "http://cfg";
    AppConst::AppBuild = 7;
    // Each flag is set to the opposite of its default, which is why these three become true and
    // the next two false.
    AppConst::IsVerify = AppConst::IsDebug = AppConst::IsMultiLanguage = true;
    AppConst::IsLogger = AppConst::IsShowSplash = false;
    Config::Set("ASSET#http://a/");
    LuaConst::osDir = "iOS";
    LuaConst::openLuaSocket = false;
    LuaConst::openLuaDebugger = true;
  }
  // Touches only static state and the facade, so it can also run between two engines.
  static void ExpectFresh() {
    AppFacade* app = AppFacade::Instance();
    EXPECT_EQ(app->MainObject(), nullptr);
    EXPECT_EQ(app->managerCount(), 0u);
    EXPECT_FALSE(app->HasMediator("Recorder"));
    EXPECT_FALSE(app->HasCommand("Custom"));
    for (const char* name : {NotiConst::SPLASH, NotiConst::PRELOAD, NotiConst::STARTUP}) {
      SCOPED_TRACE(name);
      EXPECT_TRUE(app->HasCommand(name));
    }
    EXPECT_EQ(AppConst::OS, "android");
    EXPECT_EQ(AppConst::AppVersion, "");
    EXPECT_EQ(AppConst::AppID, "");
    EXPECT_EQ(AppConst::AppChannel, "");
    EXPECT_EQ(AppConst::ConfigURI, "");
    EXPECT_EQ(AppConst::AppBuild, 0);
    EXPECT_FALSE(AppConst::IsVerify);
    EXPECT_TRUE(AppConst::IsLogger);
    EXPECT_FALSE(AppConst::IsDebug);
    EXPECT_TRUE(AppConst::IsShowSplash);
    EXPECT_FALSE(AppConst::IsMultiLanguage);
    EXPECT_TRUE(Config::dict.empty());
    EXPECT_EQ(LuaConst::osDir, "Android");
    EXPECT_TRUE(LuaConst::openLuaSocket);
    EXPECT_FALSE(LuaConst::openLuaDebugger);
  }
};

TEST_F(AppFacadeTest, ANewFacadeHasTheStartupCommandsAndNothingElse) { ExpectFresh(); }

TEST_F(AppFacadeTest, TheEngineTeardownLeavesNothingBehind) {
  int heard = 0;
  Dirty(&heard);
  AppFacade::Instance()->SendNotification(NotiConst::UPDATE_PROGRESS);
  // Proves that the mediator was listening, without which the unchanged count at the end would
  // show nothing.
  EXPECT_EQ(heard, 1);
  mEngine.reset();
  ExpectFresh();
  // The next engine's notifications reach no mediator of the last one.
  MakeEngine(TempOptions());
  AppFacade::Instance()->SendNotification(NotiConst::UPDATE_PROGRESS);
  EXPECT_EQ(heard, 1);
}

TEST_F(AppFacadeTest, ResetAloneLeavesNothingBehind) {
  int heard = 0;
  Dirty(&heard);
  // The engine is still running here, so this covers Reset without any teardown.
  AppFacade::Instance()->Reset();
  ExpectFresh();
  AppFacade::Instance()->SendNotification(NotiConst::UPDATE_PROGRESS);
  EXPECT_EQ(heard, 0);
}

TEST_F(AppFacadeTest, EveryEngineResetsTheFacadeAtItsEnd) {
  // Not only the first engine the facade met: the second one too.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Declared inside the round, so the mediator pointing at it must be gone before the round
    // ends.
    int heard = 0;
    Dirty(&heard);
    // A facade that tied its reset to the first engine alone would pass round 0 and fail here in
    // round 1.
    mEngine.reset();
    ExpectFresh();
    MakeEngine(TempOptions());
  }
}

}  // namespace
}  // namespace skiff::shell
