#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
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

// Hook detection: what the frame visits for Update.
int gUpdates = 0;
class Plain : public Behaviour {
 public:
  void OnEnable() override {}
};
class Ticking : public Behaviour {
 public:
  void Update() override { ++gUpdates; }
};
class TickingChild : public Ticking {};
class HiddenUpdate : public Behaviour {
 private:
  void Update() override { ++gUpdates; }
};
class RegisteredIdle : public Behaviour {
  SKIFF_OBJECT(RegisteredIdle)
};
// Not registered: its registered type (RegisteredIdle's) has no Update.
class UnregisteredTicker : public RegisteredIdle {
 public:
  void Update() override { ++gUpdates; }
};
class RegisteredTicker : public Behaviour {
  SKIFF_OBJECT(RegisteredTicker)
 public:
  void Update() override { ++gUpdates; }
};
}  // namespace
SKIFF_DEFINE_TYPE(RegisteredIdle, Behaviour::StaticType()) { t.describe("A test behaviour without frame hooks."); }
SKIFF_DEFINE_TYPE(RegisteredTicker, Behaviour::StaticType()) { t.describe("A test behaviour with Update."); }
namespace {

class FrameTest : public test::EngineTest {
 protected:
  void RegisterTypes() override {
    test::EngineTest::RegisterTypes();
    RegisteredIdle::StaticType();
    RegisteredTicker::StaticType();
  }
  void SetUp() override {
    test::EngineTest::SetUp();
    gLog = &mLog;
    gUpdates = 0;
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

class FixedCounter : public Behaviour {
 public:
  int steps = 0;
  void FixedUpdate() override { ++steps; }
};

TEST_F(FrameTest, FixedStepCatchUpIsBoundedWhateverTheStepSize) {
  auto* c = SceneObject::Create("o")->AddComponent<FixedCounter>();
  Time::setFixedDeltaTime(0.02f);
  Step(1, 0.02f);  // starts the counter
  c->steps = 0;
  Step(1, 10.0f);  // a long frame catches up a third of a second
  EXPECT_EQ(c->steps, 16);

  // Nothing runs for a long time at a huge step; then the step gets small.
  Time::setFixedDeltaTime(1e9f);
  Step(3000, 1.0f);
  EXPECT_EQ(c->steps, 16);
  Time::setFixedDeltaTime(0.0001f);
  c->steps = 0;
  Step(1, 0.0f);
  EXPECT_GE(c->steps, 3000);
  EXPECT_LE(c->steps, 3335);
  c->steps = 0;
  Step(1, 0.01f);  // and from then on it keeps pace
  EXPECT_NEAR(c->steps, 100, 1);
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

TEST_F(FrameTest, OnlyBehavioursThatOverrideAHookAreVisitedForIt) {
  EXPECT_EQ(BehaviourHookMask<Plain>(), 0u);
  EXPECT_EQ(BehaviourHookMask<TickingChild>(), Behaviour::HOOK_UPDATE);  // inherited override
  EXPECT_EQ(BehaviourHookMask<HiddenUpdate>() & Behaviour::HOOK_UPDATE, Behaviour::HOOK_UPDATE);
  EXPECT_EQ(BehaviourHookMask<Recorder>(), Behaviour::ALL_HOOKS);
  EXPECT_EQ(RegisteredIdle::StaticType()->hookMask, 0u);

  Engine& e = *Engine::Instance();
  const size_t updated = e.HookedBehaviours(Behaviour::HOOK_UPDATE);
  const size_t paused = e.HookedBehaviours(Behaviour::HOOK_PAUSE);
  SceneObject* o = SceneObject::Create("o");
  // Every way a component comes to be: by C++ type, by registered type, by
  // type name from a template, and as a made object of any type.
  o->AddComponent<Plain>();
  o->AddComponent<RegisteredIdle>();
  o->AddComponent(TypeRegistry::Instance().Find("RegisteredIdle"));
  o->AddComponent<Ticking>();
  o->AddComponent<TickingChild>();
  o->AddComponent<HiddenUpdate>();
  o->AddComponent(RegisteredTicker::StaticType());
  o->AddComponent(std::unique_ptr<Component>(new UnregisteredTicker()));
  ASSERT_NE(InstantiateTemplate(nlohmann::json::parse(R"({"name": "t", "components": [
      {"component": "RegisteredIdle"}, {"component": "RegisteredTicker"}]})"),
                                nullptr),
            nullptr);
  EXPECT_EQ(e.HookedBehaviours(Behaviour::HOOK_UPDATE), updated + 6);
  // The made object's type is not its registered one: every hook is assumed.
  EXPECT_EQ(e.HookedBehaviours(Behaviour::HOOK_PAUSE), paused + 1);
  Step();
  EXPECT_EQ(gUpdates, 6);
  Step();
  EXPECT_EQ(gUpdates, 12);
  Destroy(o);
  Step();
  EXPECT_EQ(gUpdates, 13);  // the template's ticker only
  EXPECT_EQ(e.HookedBehaviours(Behaviour::HOOK_UPDATE), updated + 1);
}

TEST_F(FrameTest, StartHooksRunOnceInTheOrderBehavioursWereAdded) {
  SceneObject* a = SceneObject::Create("a");
  SceneObject* b = SceneObject::Create("b");
  a->SetActive(false);
  auto* first = a->AddComponent<Recorder>();
  first->id = "first";
  auto* second = b->AddComponent<Recorder>();
  second->id = "second";
  second->setEnabled(false);
  second->setEnabled(true);  // queued once only
  a->SetActive(true);        // enabled after `second`, added before it
  mLog.clear();
  Step();
  EXPECT_EQ(mLog, (std::vector<std::string>{"first:OnStart", "second:OnStart", "first:Update", "second:Update",
                                            "first:LateUpdate", "second:LateUpdate", "first:OnGui", "second:OnGui"}));
  // Switched off before its start phase: no start until it is back on.
  auto* third = b->AddComponent<Recorder>();
  third->id = "third";
  third->setEnabled(false);
  mLog.clear();
  Step();
  EXPECT_EQ(std::count(mLog.begin(), mLog.end(), "third:OnStart"), 0);
  third->setEnabled(true);
  b->SetActive(false);
  b->SetActive(true);
  mLog.clear();
  Step();
  EXPECT_EQ(std::count(mLog.begin(), mLog.end(), "third:OnStart"), 1);
  EXPECT_EQ(std::count(mLog.begin(), mLog.end(), "second:OnStart"), 0);
}

// Adds, destroys and removes behaviours from inside Update.
class Meddler : public Behaviour {
 public:
  std::function<void()> act;
  void Update() override {
    if (auto f = std::exchange(act, nullptr)) f();
  }
};

TEST_F(FrameTest, BehavioursChangedDuringAPhaseKeepTheirGuarantees) {
  Time::setFixedDeltaTime(10);  // no fixed steps in these frames
  SceneObject* o = SceneObject::Create("o");
  auto* meddler = o->AddComponent<Meddler>();
  auto* victim = o->AddComponent<Recorder>();
  victim->id = "victim";
  auto* gone = o->AddComponent<Recorder>();
  gone->id = "gone";
  Step();
  Recorder* added = nullptr;
  meddler->act = [&] {
    added = o->AddComponent<Recorder>();
    added->id = "added";
    Destroy(victim);
    DestroyImmediate(gone);
  };
  mLog.clear();
  Step();
  // The added one (named once created) starts next frame; the marked one
  // gets its removal hooks only; the one removed at once nothing more.
  EXPECT_EQ(mLog, (std::vector<std::string>{"r:OnCreate", "r:OnEnable", "gone:OnDisable", "gone:OnDestroy",
                                            "victim:OnDisable", "victim:OnDestroy"}));
  mLog.clear();
  Step();
  EXPECT_EQ(mLog, (std::vector<std::string>{"added:OnStart", "added:Update", "added:LateUpdate", "added:OnGui"}));
}

TEST_F(FrameTest, SystemsNameTheirPlaceWithinAPhase) {
  Engine& e = *Engine::Instance();
  std::vector<std::string> ran;
  auto hook = [&](std::string name) { return [&ran, name] { ran.push_back(name); }; };
  e.AddHook(FramePhase::Gui, "C", hook("C"), After("B"));
  e.AddHook(FramePhase::Gui, hook("unnamed"));
  e.AddHook(FramePhase::Gui, "A", hook("A"), Before("B", "C"));
  e.AddHook(FramePhase::Gui, "D", hook("D"), After("Later"));  // not there yet: orders nothing
  e.AddHook(FramePhase::Gui, "B", hook("B"));
  e.AddHook(FramePhase::Gui, "First", hook("First"), Priority(-1));
  EXPECT_EQ(e.HookNames(FramePhase::Gui), (std::vector<std::string>{"First", "", "A", "D", "B", "C"}));
  Step();
  EXPECT_EQ(ran, (std::vector<std::string>{"First", "unnamed", "A", "D", "B", "C"}));
  // Once there, the named neighbour takes effect; a hook added while its
  // phase runs first runs the next time.
  e.AddHook(FramePhase::Gui, "Later", [&] {
    ran.push_back("Later");
    e.AddHook(FramePhase::Gui, "Last", hook("Last"), After("C", "D"));
  });
  ran.clear();
  Step();
  EXPECT_EQ(ran, (std::vector<std::string>{"First", "unnamed", "A", "B", "C", "Later", "D"}));
  EXPECT_EQ(e.HookNames(FramePhase::Gui), (std::vector<std::string>{"First", "", "A", "B", "C", "Later", "D", "Last"}));
  EXPECT_TRUE(mConsole->lines().empty()) << mConsole->Dump();
}

TEST_F(FrameTest, HookPlacesThatCannotHoldAreReported) {
  Engine& e = *Engine::Instance();
  std::vector<std::string> ran;
  auto hook = [&](std::string name) { return [&ran, name] { ran.push_back(name); }; };
  e.AddHook(FramePhase::EndOfFrame, "Flush", hook("Flush"));
  e.AddHook(FramePhase::Gui, "X", hook("X"), After("Y"));
  e.AddHook(FramePhase::Gui, "Y", hook("Y"), After("X"));
  e.AddHook(FramePhase::Gui, "W", hook("W"), After("Flush"));
  e.AddHook(FramePhase::Gui, "X", hook("X2"));
  EXPECT_TRUE(mConsole->Contains("AddHook: Gui already has a hook named X")) << mConsole->Dump();
  Step();
  EXPECT_TRUE(mConsole->Contains("Hook W in Gui names Flush, a hook of EndOfFrame, not of this phase"))
      << mConsole->Dump();
  EXPECT_TRUE(mConsole->Contains("Hooks of Gui wait for each other: X, Y; they run in the order added"))
      << mConsole->Dump();
  // Every hook still runs, once.
  EXPECT_EQ(ran, (std::vector<std::string>{"W", "X2", "X", "Y", "Flush"}));
}

class Thrower : public Behaviour {
 public:
  int updates = 0;
  void OnCreate() override { throw 42; }  // not a std::exception
  void Update() override {
    ++updates;
    throw std::runtime_error("boom");
  }
};

TEST_F(FrameTest, FailuresInHooksAreLoggedAndTheFrameGoesOn) {
  SceneObject* o = SceneObject::Create("o");
  auto* thrower = o->AddComponent<Thrower>();
  auto* after = o->AddComponent<Recorder>();
  Engine::Instance()->AddHook(FramePhase::Gui, [] { throw std::runtime_error("bad"); });
  Step(2);
  EXPECT_EQ(thrower->updates, 2);
  EXPECT_EQ(std::count(mLog.begin(), mLog.end(), "r:Update"), 2);
  EXPECT_TRUE(thrower->isActiveAndEnabled());
  EXPECT_TRUE(after->started());
  EXPECT_EQ(mConsole->Count("Unknown exception in hook OnCreate"), 1) << mConsole->Dump();
  EXPECT_EQ(mConsole->Count("Exception in Behaviour.Update: boom"), 2) << mConsole->Dump();
  EXPECT_EQ(mConsole->Count("Exception in hook.system: bad"), 2) << mConsole->Dump();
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
