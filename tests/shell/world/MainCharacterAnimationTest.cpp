// The player's walker: logical position, wall-clock time (the fixture's
// manual Clock moves dt x 1000 ms a frame), step and stop messages, direct
// movement under onVerify, and named trigger areas.
#include "shell/world/MainCharacterAnimation.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "tests/shell/world/WorldFixture.h"

namespace skiff::shell {
namespace {

using Status = CharacterAnimation::Status;

// One onNextStep call as received. Mode is 0 for a path segment and 1 for direct movement, where
// both points are the same.
struct StepMessage {
  Vector3 from, to;
  double time;
  int mode;
};
// One onStopStep call as received; the direction is the facing's number, such as 0 for Down and 2
// for Right.
struct StopMessage {
  int direction;
  Vector3 position;
  double time;
};

class MainCharacterAnimationTest : public test::WorldTest {
 protected:
  // Builds a complete walker whose callbacks append to the fixture's lists. A test may replace a
  // callback afterwards, and then that list no longer grows.
  MainCharacterAnimation* Hero() {
    SceneObject* go = SceneObject::Create("Hero");
    go->AddComponent<SpriteRenderer>();
    auto* body = go->AddComponent<UISpriteRenderAnimation>();
    auto* sheet = go->AddComponent<CharacterData>();
    sheet->sprites = Sprites(16);
    auto* h = go->AddComponent<MainCharacterAnimation>();
    h->anim = body;
    h->shadow = SceneObject::Create("Shadow", go->transform())->AddComponent<SpriteRenderer>();
    h->InitData(sheet);
    h->onNextStep = [this](Vector3 from, Vector3 to, double time, int mode) {
      mSteps.push_back({from, to, time, mode});
    };
    h->onStopStep = [this](int dir, Vector3 at, double time) { mStops.push_back({dir, at, time}); };
    h->onUpdate = [this] { ++mUpdates; };
    return h;
  }
  double Now() const { return static_cast<double>(mClock->NowMs()); }
  std::vector<StepMessage> mSteps;
  std::vector<StopMessage> mStops;
  int mUpdates = 0;
};

TEST_F(MainCharacterAnimationTest, APathSegmentSendsItsStepsEveryTickAndTheEndWhenClose) {
  MainCharacterAnimation* h = Hero();
  h->MoveTo({10, 0, 0}, 2);
  // The first frame sends a step at once but doesn't move the walker, so the message still starts
  // at the origin.
  Step(1, 0.125f);
  ASSERT_EQ(mSteps.size(), 1u);
  EXPECT_EQ(mSteps[0].from, Vector3(0, 0, 0));
  EXPECT_EQ(mSteps[0].to, Vector3(2, 0, 0)) << "one second of walking ahead";
  EXPECT_EQ(mSteps[0].time, Now());
  EXPECT_EQ(mSteps[0].mode, 0);
  // Ten units at speed 2 take 5 s, which is these 40 frames on top of the start frame.
  Step(40, 0.125f);  // 5 s of walking
  EXPECT_EQ(h->Position(), Vector3(10, 0, 0));
  ASSERT_GE(mSteps.size(), 10u);
  for (size_t i = 1; i < mSteps.size(); ++i) {
    SCOPED_TRACE(i);
    // Frames are 125 ms long, so a message falls on every fourth frame, one unit of walking apart.
    EXPECT_EQ(mSteps[i].time - mSteps[i - 1].time, 500);
    // From x = 7 there are 1.5 s left, and the message aims one second ahead at 9. From x = 8
    // exactly one second is left, and from there on the message names the end, 10.
    const float left = (10 - mSteps[i].from.x) / 2;  // seconds of the segment still to walk
    if (left > 1)
      EXPECT_NEAR(mSteps[i].to.x, mSteps[i].from.x + 2, 1e-4);
    else
      EXPECT_EQ(mSteps[i].to, Vector3(10, 0, 0));
  }
  // A short segment: its end at once.
  mSteps.clear();
  // 0.8 units at speed 1 take less than the one second of lead, so the first message already names
  // the end.
  h->MoveTo({10.8f, 0, 0}, 1);
  Step(1, 0.125f);
  ASSERT_EQ(mSteps.size(), 1u);
  EXPECT_EQ(mSteps[0].to, Vector3(10.8f, 0, 0));
}

TEST_F(MainCharacterAnimationTest, TheStartFrameNeitherMovesNorCallsOnUpdate) {
  MainCharacterAnimation* h = Hero();
  h->MoveTo({4, 0, 0}, 1);
  // This frame only sets the time from which the walk is measured. The next one covers 0.25 s at
  // speed 1.
  Step(1, 0.25f);
  EXPECT_EQ(h->Position(), Vector3(0, 0, 0));
  EXPECT_EQ(mUpdates, 0);
  Step(1, 0.25f);
  EXPECT_NEAR(h->Position().x, 0.25f, 1e-6);
  EXPECT_EQ(mUpdates, 1);
}

TEST_F(MainCharacterAnimationTest, TimeComesFromTheWallClockAndNeverRunsBackwards) {
  MainCharacterAnimation* h = Hero();
  Time::setTimeScale(0);  // game time stands still; the walk does not
  h->MoveTo({4, 0, 0}, 1);
  Step(1, 0.1f);
  mClock->Advance(1000);
  // A frame with dt 0 leaves the manual clock alone, so the second added by hand is the only time
  // that passes.
  Step(1, 0);
  EXPECT_NEAR(h->Position().x, 1, 1e-6);
  mClock->Advance(-60'000);  // the clock was set back
  Step(1, 0);
  EXPECT_NEAR(h->Position().x, 1, 1e-6);
  // Half a second after the clock was set back the walk goes on by 0.5. Time is thus measured from
  // the new reading, not from the old one a minute ahead.
  mClock->Advance(500);
  Step(1, 0);
  EXPECT_NEAR(h->Position().x, 1.5f, 1e-6);
  // A stall longer than the segment ends it on its exact end.
  mClock->Advance(3'600'000);
  Step(1, 0);
  EXPECT_EQ(h->Position(), Vector3(4, 0, 0));
}

TEST_F(MainCharacterAnimationTest, DirectMovementStopsOnceAtTheFirstRefusedPoint) {
  MainCharacterAnimation* h = Hero();
  std::vector<Vector3> asked;
  // Each frame asks about the next position and then about a point 0.8 further on both axes. Steps
  // are 0.125 long: from 0.375 the next position is 0.5, whose second probe at 1.3 is refused, so
  // the walker stays at 0.375.
  h->onVerify = [&](Vector3 p) {
    asked.push_back(p);
    return p.x < 1.2f;  // the second probe is 0.8 further
  };
  h->MoveDirect({1, 0, 0}, 1);
  EXPECT_EQ(h->status, Status::Right);
  Step(1, 0.125f);
  ASSERT_EQ(mSteps.size(), 1u);
  EXPECT_EQ(mSteps[0].mode, 1);
  EXPECT_EQ(mSteps[0].from, mSteps[0].to);
  Step(10, 0.125f);
  EXPECT_NEAR(h->Position().x, 0.375f, 1e-6);
  ASSERT_EQ(mStops.size(), 1u);
  EXPECT_EQ(mStops[0].direction, 2);
  EXPECT_NEAR(mStops[0].position.x, 0.375f, 1e-6);
  // Three frames move and the fourth is refused, which leaves six of the ten frames after the stop
  // message.
  EXPECT_EQ(mStops[0].time, Now() - 6 * 125) << "sent in the frame of the refusal";
  EXPECT_EQ(mSteps.size(), 1u) << "no more direct steps";
  ASSERT_GE(asked.size(), 2u);
  EXPECT_NEAR(asked[1].x - asked[0].x, 0.8f, 1e-6);
  EXPECT_NEAR(asked[1].y - asked[0].y, 0.8f, 1e-6);
}

TEST_F(MainCharacterAnimationTest, DirectMovementWithoutVerifyIsRefusedWithOneStop) {
  MainCharacterAnimation* h = Hero();
  h->SetPosition({1, 1, 0});
  h->MoveDirect({0, 1, 0}, 2);
  Step(5, 0.125f);
  // With no onVerify set nothing may be entered, so the walker turns to face Up but stays where it
  // is.
  EXPECT_EQ(h->Position(), Vector3(1, 1, 0));
  EXPECT_EQ(mStops.size(), 1u);
  EXPECT_EQ(h->status, Status::Up);
}

TEST_F(MainCharacterAnimationTest, DirectMovementGoesAtSpeedTimesDirection) {
  MainCharacterAnimation* h = Hero();
  h->onVerify = [](Vector3) { return true; };
  h->MoveDirect({0.6f, 0.8f, 0}, 3);
  EXPECT_EQ(h->status, Status::Right);
  Step(1, 0.125f);
  // One second at speed 3 along (0.6, 0.8) gives (1.8, 2.4). The frame before it only started the
  // movement.
  mClock->Advance(1000);
  Step(1, 0);
  EXPECT_NEAR(h->Position().x, 1.8f, 1e-5);
  EXPECT_NEAR(h->Position().y, 2.4f, 1e-5);
  h->StopDirect();
  // The second call finds no direct movement to end and sends nothing.
  h->StopDirect();
  EXPECT_EQ(mStops.size(), 1u);
  for (float bad : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    h->MoveDirect({1, 0, 0}, bad);
    Step(2, 0.125f);
    EXPECT_NEAR(h->Position().x, 1.8f, 1e-5);
  }
}

TEST_F(MainCharacterAnimationTest, PositionIsPlanarAndStopAlwaysSendsOneStop) {
  MainCharacterAnimation* h = Hero();
  h->SetPosition({3.5f, 2.25f, 7});
  EXPECT_EQ(h->Position(), Vector3(3.5f, 2.25f, 0));
  EXPECT_EQ(h->transform()->localPosition(), Vector3(3.5f, 2.25f, 0));
  // The walker isn't moving, yet Stop still sends a message, unlike a repeated StopDirect.
  h->Stop();
  ASSERT_EQ(mStops.size(), 1u);
  EXPECT_EQ(mStops[0].direction, 0);
  EXPECT_EQ(mStops[0].position, Vector3(3.5f, 2.25f, 0));
  EXPECT_EQ(mStops[0].time, Now());
  // Stop ends path movement; it leaves direct movement going.
  h->MoveTo({9, 2.25f, 0}, 1);
  Step(2, 0.125f);
  h->Stop();
  EXPECT_FALSE(h->IsMoving());
  EXPECT_EQ(mStops.size(), 2u);
}

TEST_F(MainCharacterAnimationTest, NamedAreasReportTheFirstTwoPiecesOfTheirName) {
  // A name is reported if it contains an underscore. It is cut at the underscores and the first
  // two pieces are passed on, even when empty: "a_b_c" loses "c", and "_x" gives an empty first
  // piece. Plain "trigger" halves the alpha instead, while "trigger_x" is reported and leaves the
  // alpha alone.
  struct Case {
    const char* name;
    bool reported;
    const char* first;
    const char* second;
    float alpha;
  } cases[] = {
      {"door_12", true, "door", "12", 1}, {"a_b_c", true, "a", "b", 1},           {"shop_", true, "shop", "", 1},
      {"trigger", false, "", "", 0.5f},   {"trigger_x", true, "trigger", "x", 1}, {"_x", true, "", "x", 1},
      {"plain", false, "", "", 1},
  };
  MainCharacterAnimation* h = Hero();
  std::vector<std::string> entered, left;
  h->onEnterTrigger = [&](std::string a, std::string b) { entered.push_back(a + "|" + b); };
  h->onExitTrigger = [&](std::string a, std::string b) { left.push_back(a + "|" + b); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    entered.clear();
    left.clear();
    auto* area = SceneObject::Create(c.name)->AddComponent<BoxCollider2D>();
    area->isTrigger = true;
    h->OnTriggerEnter2D(*area);
    EXPECT_EQ(h->shadow->color.a, c.alpha);
    h->OnTriggerExit2D(*area);
    const std::vector<std::string> want =
        c.reported ? std::vector<std::string>{std::string(c.first) + "|" + c.second} : std::vector<std::string>{};
    EXPECT_EQ(entered, want);
    EXPECT_EQ(left, want);
  }
}

TEST_F(MainCharacterAnimationTest, ACallbackMayDestroyTheWalkerAtOnce) {
  // Each of the callbacks in turn destroys the walker from inside.
  for (int which = 0; which < 4; ++which) {
    SCOPED_TRACE(which);
    MainCharacterAnimation* h = Hero();
    const ObjectRef<MainCharacterAnimation> ref(h);
    // The walker pointer is copied, but some callbacks refer to this lambda by reference, so the
    // frames below have to run before the loop body ends.
    auto kill = [&, h] {
      DestroyImmediate(h->gameObject());
      EXPECT_TRUE(ref);
    };
    if (which == 0) h->onNextStep = [&](Vector3, Vector3, double, int) { kill(); };
    if (which == 1) h->onUpdate = kill;
    if (which == 2) h->onFinish = kill;
    if (which == 3) {
      h->onVerify = [&](Vector3) {
        kill();
        // Permission is given after the walker was destroyed, so the movement isn't cut short by a
        // refusal: the code after the callback has to cope with a destroyed walker.
        return true;
      };
      h->MoveDirect({1, 0, 0}, 1);
    } else {
      // 0.25 units at speed 1 take two frames after the start frame, so four frames are enough to
      // reach onFinish as well.
      h->MoveTo({0.25f, 0, 0}, 1);
    }
    Step(4, 0.125f);
    EXPECT_FALSE(ref);
  }
}

}  // namespace
}  // namespace skiff::shell
