/*
 * Steps the engine through the shell's start-up and checks the splash, the managers and the order
 * of events, mostly by the console lines they log. The first step already runs the start-up, so a
 * test that wants no splash clears the flag before it. From there the tests follow the facade:
 * which managers it holds, what a manager that fails does to the later ones, and what a scene
 * reload leaves alone.
 */
#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "shell/app/Main.h"
#include "shell/assets/AssetManager.h"
#include "shell/core/AppConst.h"
#include "shell/core/AppFacade.h"
#include "shell/core/NotiConst.h"
#include "shell/core/PreloadMediator.h"
#include "shell/native/NetworkManager.h"
#include "shell/screen/LangManager.h"
#include "shell/screen/LayerManager.h"
#include "shell/update/GameManager.h"
#include "shell/update/ThreadManager.h"
#include "tests/support/ShellFixture.h"

namespace skiff::shell {
namespace {

class StartupTest : public test::ShellTest {
 protected:
  void SetUp() override {
    test::ShellTest::SetUp();
    // Keeps the game time at which each line was last logged; a repeated line overwrites its
    // earlier time.
    mTimes = Console::Subscribe([this](LogLevel, const std::string& line) { mAt[line] = Time::time(); });
  }
  void TearDown() override {
    // Goes before the base TearDown, because the callback writes into this fixture and would still
    // receive lines logged while the engine shuts down.
    Console::Unsubscribe(mTimes);
    test::ShellTest::TearDown();
  }
  int SplashObjects() const {
    int n = 0;
    // Objects already marked destroyed may still be listed, so they are left out, as are namesakes
    // outside the scene space.
    for (auto& o : mEngine->sceneObjects())
      n += o->name() == "SplashView" && o->space() == ObjectSpace::Scene && !o->IsDestroyed();
    return n;
  }
  int mTimes = 0;
  std::map<std::string, double> mAt;
};

TEST_F(StartupTest, SplashHoldsTwoAndAHalfSecondsThenPreloads) {
  Step(1, 0.0166667f);
  EXPECT_EQ(mConsole->texts(), (std::vector<std::string>{"Facade Startup.", "App Splash..."}));
  EXPECT_EQ(SplashObjects(), 1);
  // 2.4 seconds stay short of the 2.5 second hold; the 0.2 added afterwards pass it.
  StepSeconds(2.4, 0.0166667f);
  EXPECT_FALSE(mConsole->Contains("App Preload..."));
  StepSeconds(0.2, 0.0166667f);
  ASSERT_TRUE(mConsole->Contains("App Preload..."));
  // Lines are logged on frames of about 0.0167 seconds, so the hold can end up to one frame late;
  // 0.02 allows for that.
  EXPECT_NEAR(mAt["App Preload..."] - mAt["App Splash..."], 2.5, 0.02);
  Step();
  EXPECT_EQ(SplashObjects(), 0);
}

TEST_F(StartupTest, WithoutSplashPreloadFollowsInTheSameCall) {
  AppConst::IsShowSplash = false;
  Step(1);
  auto lines = mConsole->texts();
  ASSERT_GE(lines.size(), 3u);
  // Compares just the first three lines, since preloading may log more after them.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
            (std::vector<std::string>{"Facade Startup.", "App Splash...", "App Preload..."}));
  EXPECT_EQ(SplashObjects(), 0);
}

TEST_F(StartupTest, OneManagerPerTypeNameInTheirOrder) {
  AppConst::IsShowSplash = false;
  Step(1);
  AppFacade* app = AppFacade::Instance();
  SceneObject* main = app->MainObject();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(app->managerCount(), 10u);
  LayerManager* layers = app->GetManager<LayerManager>();
  ASSERT_NE(layers, nullptr);
  // Adding a type that is already there returns the existing manager and attaches no second
  // component.
  EXPECT_EQ(app->AddManager<LayerManager>(), layers);
  EXPECT_EQ(main->GetComponents<LayerManager>().size(), 1u);
  std::vector<std::string> order;
  // Walks the components in the order they were attached; those that are not managers are skipped
  // by the cast.
  for (auto& c : main->components())
    if (dynamic_cast<IManager*>(c.get())) order.push_back(c->GetTypeInfo()->name);
  EXPECT_EQ(order, (std::vector<std::string>{"LayerManager", "LangManager", "AssetManager", "LuaManager",
                                             "AudioManager", "TimerManager", "NetworkManager", "ThreadManager",
                                             "PoolManager", "GameManager"}));
  app->RemoveManager<ThreadManager>();
  // The facade forgets the manager at once; the component itself is looked for only after another
  // step.
  EXPECT_EQ(app->GetManager<ThreadManager>(), nullptr);
  app->RemoveManager<ThreadManager>();  // already gone: nothing happens
  Step();
  EXPECT_EQ(main->GetComponent<ThreadManager>(), nullptr);
  EXPECT_EQ(app->managerCount(), 9u);
}

// Without shipped content the asset manager cannot start: the start-up ends
// there, on the preload view (tests/shell/script run it with content).
TEST_F(StartupTest, StartupStopsAtAManagerThatCannotStart) {
  AppConst::IsShowSplash = false;
  Step(2);
  AppFacade* app = AppFacade::Instance();
  auto* mediator = app->RetrieveMediator(PreloadMediator::NAME);
  ASSERT_NE(mediator, nullptr);
  // The reference turns null once its object is destroyed, so the last check shows that the view
  // outlived the failed start.
  ObjectRef<Object> view(mediator->ViewComponent());
  ASSERT_TRUE(view);
  app->SendNotification(NotiConst::STARTUP);
  EXPECT_TRUE(mConsole->Contains("App Startup..."));
  // In manager order LangManager comes before AssetManager and NetworkManager after it, so these
  // three checks bracket the point where starting stops.
  EXPECT_TRUE(app->GetManager<LangManager>()->isInit);
  EXPECT_FALSE(app->GetManager<AssetManager>()->isInit);
  EXPECT_FALSE(app->GetManager<NetworkManager>()->isInit) << "nothing after the failed manager starts";
  EXPECT_FALSE(mConsole->Contains("LuaState start"));
  EXPECT_NE(app->RetrieveMediator(PreloadMediator::NAME), nullptr);
  Step();
  EXPECT_TRUE(view);
}

TEST_F(StartupTest, ReloadingSceneZeroKeepsOneMainObject) {
  AppConst::IsShowSplash = false;
  Step(2);
  AppFacade* app = AppFacade::Instance();
  SceneObject* main = app->MainObject();
  SceneManager::LoadScene(0);
  Step(3);
  // Counts over the whole scene, so a second Main brought in by the reloaded scene would show up
  // here.
  int mains = 0;
  for (auto& o : mEngine->sceneObjects())
    if (!o->IsDestroyed() && o->GetComponent<Main>()) ++mains;
  EXPECT_EQ(mains, 1);
  EXPECT_EQ(app->MainObject(), main);
  EXPECT_EQ(main->GetComponents<GameManager>().size(), 1u);
  EXPECT_EQ(app->managerCount(), 10u);
  EXPECT_EQ(mConsole->Count("Facade Startup."), 1);
  // The new scene has its own UI root.
  EXPECT_NE(SceneObject::FindWithTag("UIRoot"), nullptr);
}

}  // namespace
}  // namespace skiff::shell
