/*
 * Feeds device events into the null platform and checks when the rest of the engine notices them.
 * Posted pauses, quits, touches and resizes wait until the next frame polls them, while requests
 * made through Application and Screen can be read back at once. A listening component and the
 * phase hooks write to one log, so a single comparison shows the order of callbacks within a
 * frame. The last test follows a size change on through Screen, the canvas scale and the rendered
 * frame.
 */
#include "engine/platform/backends/null/NullPlatform.h"

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

// Points at the running test's log, or is null between tests, when callbacks are dropped.
std::vector<std::string>* gLog = nullptr;

class Listener : public Behaviour {
 public:
  void Note(const std::string& s) {
    if (gLog) gLog->push_back(s);
  }
  void OnStart() override { Note("OnStart"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void OnPause(bool p) override { Note(p ? "OnPause(true)" : "OnPause(false)"); }
  void OnQuit() override { Note("OnQuit"); }
};

class NullPlatformTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    gLog = &mLog;
    // Equal to the frame time used below, so each frame holds exactly one FixedUpdate.
    Time::setFixedDeltaTime(0.02f);
  }
  void TearDown() override {
    // The engine is taken down while the log pointer is still set, so callbacks made during
    // shutdown write to a vector that still exists.
    EngineTest::TearDown();
    gLog = nullptr;
  }
  // One fixed step per frame.
  void Frame(int n = 1) { Step(n, 0.02f); }
  // Casting to a reference throws std::bad_cast when the engine runs on another platform, so a
  // wrong set-up fails here and not later.
  NullPlatform& Null() { return dynamic_cast<NullPlatform&>(mEngine->platform()); }
  std::vector<std::string> mLog;
};

TEST_F(NullPlatformTest, PausesReachBehavioursFirstInTheFrameInTheOrderTheyCame) {
  SceneObject::Create("o")->AddComponent<Listener>();
  // Uses up OnStart and the first updates, so that the cleared log holds only what the test
  // causes.
  Frame();
  mLog.clear();
  // The device's events come before the application's own requests.
  Application::Pause(true);
  Application::Pause(true);  // already paused: nothing more
  Null().PostPause(true);
  Null().PostPause(false);
  EXPECT_TRUE(mLog.empty());
  EXPECT_TRUE(Application::isPaused());  // the request is known at once
  Frame();
  // The device's true and false come first, then the application's true, although that was asked
  // for earliest. The last one wins, so the engine ends up paused, and FixedUpdate and Update
  // still run in that state.
  EXPECT_EQ(mLog,
            (std::vector<std::string>{"OnPause(true)", "OnPause(false)", "OnPause(true)", "FixedUpdate", "Update"}));
  EXPECT_TRUE(Application::isPaused());
  mLog.clear();

  // A device resume alone is seen when it is polled.
  Null().PostPause(false);
  EXPECT_TRUE(Application::isPaused());
  Frame();
  EXPECT_FALSE(Application::isPaused());
  EXPECT_EQ(mLog, (std::vector<std::string>{"OnPause(false)", "FixedUpdate", "Update"}));
}

TEST_F(NullPlatformTest, PhaseHooksSeeTheFramesEventsAfterPausesWereDispatched) {
  SceneObject::Create("o")->AddComponent<Listener>();
  Frame();
  mLog.clear();
  std::vector<std::vector<PlatformEventType>> seen;
  mEngine->AddHook(FramePhase::PlatformEvents, [&] {
    mLog.push_back("hook");
    std::vector<PlatformEventType> types;
    // The types are copied out because the list holds only the current frame's events; in the
    // second frame it is empty.
    for (const PlatformEvent& e : mEngine->platformEvents()) types.push_back(e.type);
    seen.push_back(types);
  });
  PlatformEvent down{PlatformEventType::PointerDown};
  down.x = 10;
  down.y = 20;
  down.pointerId = 3;
  down.touch = true;
  Null().Inject(down);
  Null().PostPause(true);
  Frame(2);
  // OnPause is logged before the hook runs, yet the pause event is still in the list the hook
  // reads: dispatching does not remove it.
  EXPECT_EQ(mLog, (std::vector<std::string>{"OnPause(true)", "hook", "FixedUpdate", "Update", "hook", "FixedUpdate",
                                            "Update"}));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::vector<PlatformEventType>{PlatformEventType::PointerDown, PlatformEventType::Pause}));
  EXPECT_TRUE(seen[1].empty());
}

TEST_F(NullPlatformTest, AQuitEventEndsTheRunOnceWithOnQuit) {
  SceneObject::Create("o")->AddComponent<Listener>();
  Frame();
  mLog.clear();
  // Two quits in one frame give a single OnQuit, and the frame is still carried through
  // FixedUpdate and Update.
  Null().PostQuit();
  Null().PostQuit();
  EXPECT_FALSE(mEngine->quitRequested());
  Frame();
  EXPECT_TRUE(mEngine->quitRequested());
  EXPECT_TRUE(Null().quitCalled());
  EXPECT_EQ(mLog, (std::vector<std::string>{"OnQuit", "FixedUpdate", "Update"}));
}

TEST_F(NullPlatformTest, DisplayChangesReachScreenRenderingAndTheCanvasScalerAtTheNextFrame) {
  nlohmann::json node = {{"name", "UIRoot"},
                         {"components",
                          {{{"component", "RectTransform"}},
                           {{"component", "Canvas"}},
                           {{"component", "CanvasScaler"},
                            {"uiScaleMode", static_cast<int>(ScaleMode::ScaleWithScreenSize)},
                            {"referenceResolution", {720, 1280}}}}}};
  std::string error;
  SceneObject* root = InstantiateTemplate(node, nullptr, &error);
  ASSERT_NE(root, nullptr) << error;
  auto* canvas = root->GetComponent<Canvas>();
  Step();
  // The starting display of 720x1280 equals the reference resolution, so the scale is 1.
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1);

  Null().Resize(1080, 1920);
  EXPECT_EQ(Screen::width(), 720);
  Step();
  EXPECT_EQ(Screen::width(), 1080);
  EXPECT_EQ(Screen::height(), 1920);
  EXPECT_FLOAT_EQ(Screen::dpi(), 320);  // a resize alone keeps the density
  // 1080 / 720 and 1920 / 1280 are both 1.5, so it does not matter which axis the scaler follows.
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.5f);
  // The canvas is measured in reference units: 1920 / 1.5 = 1280.
  EXPECT_NEAR(root->rectTransform()->rect().height, 1280, 1e-3);
  const FrameInfo& frame = mEngine->System<RenderSystem>().nullBackend()->lastFrame();
  EXPECT_EQ(frame.screenWidth, 1080);
  EXPECT_EQ(frame.screenHeight, 1920);

  // A size the application sets is reported at once; the event follows.
  Null().Resize(1080, 1920, 480);
  Screen::SetResolution(1440, 2560);
  EXPECT_EQ(Screen::width(), 1440);
  std::vector<PlatformEvent> changes;
  mEngine->AddHook(FramePhase::PlatformEvents, [&] { changes = mEngine->platformEvents(); });
  Step();
  // The posted resize and the application's request each arrive as an event, in that order. The
  // second carries density 480, so the request kept the density of a resize that had not been
  // polled yet.
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].width, 1080);
  EXPECT_FLOAT_EQ(changes[0].dpi, 480);
  EXPECT_EQ(changes[1].width, 1440);
  EXPECT_FLOAT_EQ(changes[1].dpi, 480);
  // The display follows the events in order: the request was the later word.
  EXPECT_EQ(Screen::width(), 1440);
  EXPECT_FLOAT_EQ(Screen::dpi(), 480);
}

}  // namespace
}  // namespace skiff
