#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

std::vector<std::string>* gLog = nullptr;

class Recorder : public Behaviour {
 public:
  std::string id = "r";
  void Note(const std::string& h) {
    if (gLog) gLog->push_back(id + ":" + h);
  }
  void OnCreate() override { Note("OnCreate"); }
  void OnEnable() override { Note("OnEnable"); }
  void OnStart() override { Note("OnStart"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void OnGui() override { Note("OnGui"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnPause(bool p) override { Note(p ? "OnPause(true)" : "OnPause(false)"); }
};

class FrameTest : public test::EngineTest {
 protected:
  void SetUp() override {
    test::EngineTest::SetUp();
    gLog = &mLog;
  }
  void TearDown() override {
    test::EngineTest::TearDown();
    gLog = nullptr;
  }
  std::vector<std::string> mLog;
};

TEST_F(FrameTest, HooksRunInFramePhaseOrder) {
  Time::setFixedDeltaTime(0.02f);
  SceneObject* o = SceneObject::Create("o");
  auto* r = o->AddComponent<Recorder>();
  EXPECT_EQ(mLog, (std::vector<std::string>{"r:OnCreate", "r:OnEnable"}));  // inside AddComponent
  mLog.clear();
  // Fixed steps come before start hooks, so a new behaviour's first frame has none.
  Step(1, 0.02f);
  EXPECT_EQ(mLog, (std::vector<std::string>{"r:OnStart", "r:Update", "r:LateUpdate", "r:OnGui"}));
  mLog.clear();
  Step(1, 0.02f);
  EXPECT_EQ(mLog, (std::vector<std::string>{"r:FixedUpdate", "r:Update", "r:LateUpdate", "r:OnGui"}));
  mLog.clear();
  // A frame shorter than the fixed step has no fixed step.
  Step(1, 0.01f);
  EXPECT_EQ(mLog, (std::vector<std::string>{"r:Update", "r:LateUpdate", "r:OnGui"}));
  mLog.clear();
  Destroy(r);
  Step(1, 0.01f);
  // Marked at once: no more frame hooks, only the removal hooks at the end.
  EXPECT_EQ(mLog, (std::vector<std::string>{"r:OnDisable", "r:OnDestroy"}));
  EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
}

TEST_F(FrameTest, InactiveObjectsGetOnlyCreateUntilActivated) {
  SceneObject* o = SceneObject::Create("o");
  o->SetActive(false);
  o->AddComponent<Recorder>();
  Step(2);
  EXPECT_EQ(mLog, (std::vector<std::string>{"r:OnCreate"}));
  mLog.clear();
  o->SetActive(true);
  Step();
  EXPECT_EQ(mLog, (std::vector<std::string>{"r:OnEnable", "r:OnStart", "r:Update", "r:LateUpdate", "r:OnGui"}));
  mLog.clear();
  o->SetActive(false);
  EXPECT_EQ(mLog, (std::vector<std::string>{"r:OnDisable"}));
}

TEST_F(FrameTest, PauseReachesBehavioursAtTheNextFrame) {
  SceneObject::Create("o")->AddComponent<Recorder>();
  Step();
  mLog.clear();
  Application::Pause(true);
  EXPECT_TRUE(mLog.empty());
  Step();
  ASSERT_FALSE(mLog.empty());
  EXPECT_EQ(mLog.front(), "r:OnPause(true)");
}

TEST_F(FrameTest, TimeScaleSlowsGameTimeButNotRealTime) {
  Time::setTimeScale(0.5f);
  Step(10, 0.1f);
  EXPECT_NEAR(Time::time(), 0.5, 1e-6);
  EXPECT_NEAR(Time::unscaledTime(), 1.0, 1e-6);
  EXPECT_NEAR(Time::deltaTime(), 0.05f, 1e-6);
  EXPECT_EQ(Time::frameCount(), 10);
}

TEST_F(FrameTest, SceneLoadKeepsPersistentObjectsOnly) {
  SceneObject* keep = SceneObject::Create("keep");
  SceneObject::Create("child", keep->transform());
  DontDestroyOnLoad(keep);
  ObjectRef<SceneObject> gone(SceneObject::Create("gone"));
  int loaded = -1;
  SceneManager::OnSceneLoaded([&](int i) { loaded = i; });
  SceneManager::LoadScene(0);  // outside a frame: at once
  EXPECT_EQ(loaded, 0);
  EXPECT_FALSE(gone);
  EXPECT_EQ(SceneObject::Find("keep"), keep);
  EXPECT_NE(SceneObject::Find("keep/child"), nullptr);
}

}  // namespace
}  // namespace skiff
