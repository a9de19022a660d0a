/*
 * Drives Armature components through simulated frames and checks when their animations loop,
 * complete, stop or hold. The fixture builds one armature with two animations and records its
 * events as strings, so a test reads as: play, let time pass, compare the event list. Time moves
 * in quarter-second steps, which is why the animation lengths are multiples of half a second.
 */
#include "engine/anim/Armature.h"

#include <algorithm>

#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "tests/support/EngineFixture.h"

namespace skiff::test {
namespace {

// "walk" lasts 1 s with a stored count of 2 rounds, "run" 0.5 s with 1 round. The expected times
// below follow from these numbers.
class ArmatureTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    go = SceneObject::Create("hero");
    arm = go->AddComponent<Armature>();
    arm->SetAnimation("walk", 1, 2);
    arm->SetAnimation("run", 0.5f, 1);
    arm->AddEventListener(Armature::COMPLETE, [this](const ArmatureEvent& e) {
      events.push_back("complete " + e.animationName);
      EXPECT_EQ(e.armature, arm);
    });
    arm->AddEventListener(Armature::LOOP_COMPLETE,
                          [this](const ArmatureEvent& e) { events.push_back("loop " + e.animationName); });
  }
  // The frame count is truncated, so pass multiples of 0.25: 2.75 becomes 11 frames, while 0.3
  // would become a single one.
  void Seconds(double s) { Step(static_cast<int>(s * 4), 0.25f); }
  SceneObject* go = nullptr;
  Armature* arm = nullptr;
  std::vector<std::string> events;
};

TEST_F(ArmatureTest, FinitePlayCompletesOnceAfterItsRounds) {
  ASSERT_TRUE(arm->Play("walk", 3));
  EXPECT_TRUE(arm->isPlaying());
  // Two of the three rounds are over at 2.75 s; the next half second passes the end at 3 s. The
  // last round reports its loop before the completion.
  Seconds(2.75);
  EXPECT_EQ(events, (std::vector<std::string>{"loop walk", "loop walk"}));
  EXPECT_TRUE(arm->isPlaying());
  Seconds(0.5);
  EXPECT_EQ(events, (std::vector<std::string>{"loop walk", "loop walk", "loop walk", "complete walk"}));
  EXPECT_FALSE(arm->isPlaying());
  Seconds(3);
  EXPECT_EQ(events.size(), 4u);
}

TEST_F(ArmatureTest, ZeroTimesPlaysForever) {
  arm->Play("run", 0);
  Seconds(10);
  EXPECT_TRUE(arm->isPlaying());
  // 10 s of a 0.5 s animation make 20 rounds.
  EXPECT_EQ(std::count(events.begin(), events.end(), "loop run"), 20);
  EXPECT_EQ(std::count(events.begin(), events.end(), "complete run"), 0);
}

TEST_F(ArmatureTest, GameTimeDrivesPlayback) {
  Time::setTimeScale(0.5f);
  arm->Play("run", 1);
  Seconds(0.75);  // 0.375 s of game time
  EXPECT_TRUE(arm->isPlaying());
  // Now 1.25 s have passed, 0.625 s of game time, which is beyond the 0.5 s round.
  Seconds(0.5);
  EXPECT_FALSE(arm->isPlaying());
}

TEST_F(ArmatureTest, PlayWithoutNameTakesLastPlayedElseDefaultElseFirst) {
  ASSERT_TRUE(arm->Play());  // neither played nor default: the first listed, stored 2 rounds
  EXPECT_EQ(arm->lastAnimationName(), "walk");
  // Two stored rounds of 1 s: still playing at 1.5 s, finished at 2.5 s.
  Seconds(1.5);
  EXPECT_TRUE(arm->isPlaying());
  Seconds(1);
  EXPECT_FALSE(arm->isPlaying());

  Armature* fresh = SceneObject::Create("other")->AddComponent<Armature>();
  fresh->SetAnimation("a", 1, 1);
  fresh->SetAnimation("b", 1, 0);
  fresh->defaultAnimation = "b";
  fresh->Play();
  EXPECT_EQ(fresh->lastAnimationName(), "b");
  // The count of 4 holds for this call alone. Were it remembered, the nameless replay below would
  // still be running after 1.5 s.
  fresh->Play("a", 4);
  fresh->Stop();
  fresh->Play();
  EXPECT_EQ(fresh->lastAnimationName(), "a");
  Seconds(1.5);
  EXPECT_FALSE(fresh->isPlaying());  // a's stored count: one round
}

TEST_F(ArmatureTest, UnknownAnimationWarnsAndKeepsState) {
  arm->Play("run", 0);
  EXPECT_FALSE(arm->Play("fly", 1));
  EXPECT_EQ(arm->lastAnimationName(), "run");
  EXPECT_TRUE(arm->isPlaying());
  ASSERT_EQ(mConsole->lines().size(), 1u);
  EXPECT_EQ(mConsole->lines()[0].level, LogLevel::Warning);
}

TEST_F(ArmatureTest, StopPreventsCompletion) {
  arm->Play("run", 1);
  Seconds(0.25);
  arm->Stop();
  Seconds(2);
  EXPECT_TRUE(events.empty());
}

TEST_F(ArmatureTest, ListenersMayChangeTheListAndReplayWhileCalled) {
  Armature* a = SceneObject::Create("x")->AddComponent<Armature>();
  a->SetAnimation("hit", 0.5f, 1);
  std::vector<std::string> calls;
  int second = 0;
  // The lambda captures first by reference and reads it when the event fires, by which time the id
  // has been assigned. The same goes for second, which is set after this call.
  int first = a->AddEventListener(Armature::COMPLETE, [&](const ArmatureEvent&) {
    calls.push_back("first");
    a->RemoveEventListener(first);
    a->RemoveEventListener(second);  // removed before its turn: not called
    a->Play("hit", 1);
  });
  second = a->AddEventListener(Armature::COMPLETE, [&](const ArmatureEvent&) { calls.push_back("second"); });
  a->AddEventListener(Armature::COMPLETE, [&](const ArmatureEvent&) {
    calls.push_back("third");
    // An exception from a listener is caught and logged, so it does not end the frame or undo the
    // restart.
    throw std::runtime_error("boom");
  });
  a->Play("hit", 1);
  Seconds(0.5);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
  EXPECT_TRUE(a->isPlaying());  // restarted by the first listener
  EXPECT_TRUE(mConsole->Contains("Armature x complete listener failed: boom"));
  Seconds(0.5);
  // The replay completes too, and by then the third listener is the one left.
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "third", "third"}));
}

TEST_F(ArmatureTest, CopiesKeepTheAnimationSetup) {
  arm->animationName = "run";
  arm->defaultAnimation = "walk";
  SceneObject* copy = Instantiate(*go);
  ASSERT_NE(copy, nullptr);
  auto* c = copy->GetComponent<Armature>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->animationName, "run");
  EXPECT_EQ(c->defaultAnimation, "walk");
  EXPECT_EQ(c->animations, arm->animations);
  EXPECT_EQ(c->animationNames(), (std::vector<std::string>{"walk", "run"}));
}

TEST_F(ArmatureTest, DisabledArmatureHolds) {
  arm->Play("run", 1);
  arm->setEnabled(false);
  // Four times the animation's length passes without progress. Once enabled, it needs its full 0.5
  // s, so the hold neither skips nor finishes it.
  Seconds(2);
  EXPECT_TRUE(arm->isPlaying());
  arm->setEnabled(true);
  Seconds(0.5);
  EXPECT_EQ(events.back(), "complete run");
}

}  // namespace
}  // namespace skiff::test
