// Walkers: sheets cut into strips, facings, straight moves on unscaled
// time, waypoints, followers, trigger areas and the blink.
#include "shell/world/CharacterAnimation.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "shell/world/CharacterFollower.h"
#include "shell/world/PlayerCharacterAnimation.h"
#include "tests/shell/world/WorldFixture.h"

namespace skiff::shell {
namespace {

using Status = CharacterAnimation::Status;

// Fixture whose walkers are wired by hand. A new walker faces Down and shows sprite 0, and many
// tests start from that state.
class CharacterAnimationTest : public test::WorldTest {
 protected:
  // A walker with a body, a shadow and a sheet of `count` sprites cut into
  // 4 x 4, standing at `at`.
  template <class W = CharacterAnimation>
  W* Walker(Vector3 at = {}, int count = 16, const char* name = "Hero") {
    SceneObject* go = SceneObject::Create(name);
    go->transform()->setLocalPosition(at);
    go->AddComponent<SpriteRenderer>();
    auto* body = go->AddComponent<UISpriteRenderAnimation>();
    SceneObject* shade = SceneObject::Create("Shadow", go->transform());
    auto* shadow = shade->AddComponent<SpriteRenderer>();
    // mSheet is overwritten by each call, so after two walkers are made it refers to the sheet of
    // the second.
    mSheet = go->AddComponent<CharacterData>();
    mSheet->sprites = Sprites(count);
    auto* w = go->AddComponent<W>();
    w->anim = body;
    w->shadow = shadow;
    // InitData runs last because turning needs both the sheet and the body; a walker without a
    // body keeps the facing None.
    w->InitData(mSheet);
    return w;
  }
  static Sprite* Shown(const CharacterAnimation& w) { return w.anim->Renderer()->sprite.get(); }
  Collider2D* Area(const std::string& name) {
    auto* c = SceneObject::Create(name)->AddComponent<BoxCollider2D>();
    c->isTrigger = true;
    return c;
  }
  CharacterData* mSheet = nullptr;
};

TEST_F(CharacterAnimationTest, FacingFollowsTheStrictTestsInOrder) {
  // The x test comes before the y test: (0.6, 0.8) is Right although y is larger. It is strict, so
  // an x of exactly 0.5 fails it and y decides, giving Up for 0.866 and Down for -0.9. A zero
  // direction falls through to Down.
  const std::pair<Vector3, Status> cases[] = {
      {{0.6f, 0.8f, 0}, Status::Right},     {{0.5f, 0.866f, 0}, Status::Up},  {{-0.5f, -0.866f, 0}, Status::Down},
      {{-0.6f, 0.8f, 0}, Status::Left},     {{0, 0, 0}, Status::Down},        {{0.707f, 0.707f, 0}, Status::Right},
      {{-0.707f, 0.707f, 0}, Status::Left}, {{0.5f, -0.9f, 0}, Status::Down},
  };
  for (const auto& [dir, want] : cases)
    EXPECT_EQ(CharacterAnimation::CalculateStatus(dir), want) << dir.x << ", " << dir.y;
}

TEST_F(CharacterAnimationTest, StripsHoldWhatTheSheetHas) {
  CharacterData* data = SceneObject::Create("Sheet")->AddComponent<CharacterData>();
  data->sprites = Sprites(16);
  // Strip d starts at sprite d x hCount, so strip 2 of a sheet four wide holds sprites 8 to 11.
  const auto& two = data->GetSprites(2);
  ASSERT_EQ(two.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(two[i], data->sprites[8 + i]);
  // A sheet short of vCount x hCount: the rows it has, the last one short.
  data->sprites.resize(10);
  EXPECT_EQ(data->GetSprites(2).size(), 2u);
  EXPECT_TRUE(data->GetSprites(3).empty());
  // 4 and -1 lie just outside the four rows. 1 << 30 times 4 is 2^32, which would wrap round to
  // sprite 0 if the start were worked out in 32 bits.
  for (int d : {4, -1, 1 << 30}) EXPECT_TRUE(data->GetSprites(d).empty()) << d;
  // Counts that cut nothing, and a huge row count over a small sheet.
  data->hCount = 0;
  EXPECT_TRUE(data->GetSprites(0).empty());
  data->hCount = 2;
  // The product of the counts, 4,000,000,000, is more than a 32-bit int holds, so the sheet's real
  // size must set the limit. With ten sprites in rows of two, row 4 starts at sprite 8 and row 5
  // at sprite 10, past the end.
  data->vCount = 2'000'000'000;
  EXPECT_EQ(data->GetSprites(4).size(), 2u);
  EXPECT_TRUE(data->GetSprites(5).empty());
}

TEST_F(CharacterAnimationTest, TurningShowsTheNewStripAtOnceAndAFacingWithoutStripChangesNothing) {
  CharacterAnimation* w = Walker({}, 10);  // rows 0, 1 and half of 2
  EXPECT_EQ(w->status, Status::Down);
  EXPECT_EQ(Shown(*w), mSheet->sprites[0].get());
  w->SetStatus(Status::Right);
  EXPECT_EQ(w->status, Status::Right);
  EXPECT_EQ(Shown(*w), mSheet->sprites[8].get());
  // One frame of 0.125 s moves the strip on from sprite 8 to 9. That makes a restart visible: it
  // would show 8 again.
  Step(1, 0.125f);
  w->SetStatus(Status::Right);  // the same facing leaves the body alone
  EXPECT_EQ(Shown(*w), mSheet->sprites[9].get());
  // Row 3 is a real facing, but it would start at sprite 12 of a ten-sprite sheet; 4, 9 and -1 are
  // outside the rows. Each attempt leaves both the facing and the running frame as they were.
  for (int d : {3, 4, 9, -1}) {
    w->SetDirection(d);
    EXPECT_EQ(w->Direction(), 2) << d;
    EXPECT_EQ(Shown(*w), mSheet->sprites[9].get());
  }
  // Without a sheet or a body nothing turns; the body is missed once.
  auto* bare = SceneObject::Create("Bare")->AddComponent<CharacterAnimation>();
  bare->SetStatus(Status::Up);
  EXPECT_EQ(bare->status, Status::None);
  bare->character = mSheet;
  bare->SetStatus(Status::Up);
  bare->SetStatus(Status::Left);
  EXPECT_EQ(bare->status, Status::None);
  EXPECT_EQ(mConsole->Count("CharacterAnimation on Bare: no body"), 1) << mConsole->Dump();
}

TEST_F(CharacterAnimationTest, AMoveTakesItsTimeOnUnscaledTimeAndLandsOnTheTarget) {
  CharacterAnimation* w = Walker({0, 0, 7});
  // Half speed for game time: a move that used scaled time would cover only half the distance
  // checked below.
  Time::setTimeScale(0.5f);
  int finished = 0;
  w->onFinish = [&] { ++finished; };
  // The distance is 5 (a 3-4-5 triangle), so at speed 5 the walk takes one second, or four frames
  // of 0.25 s. After three of them it has gone 0.75 of the way, to (2.25, 3). The direction (0.6,
  // 0.8) faces Right.
  w->MoveTo({3, 4, 0}, 5);
  EXPECT_EQ(w->status, Status::Right);
  EXPECT_TRUE(w->IsMoving());
  Step(3, 0.25f);
  EXPECT_EQ(finished, 0);
  EXPECT_NEAR(w->Position().x, 2.25f, 1e-5);
  EXPECT_NEAR(w->Position().y, 3.0f, 1e-5);
  Step(1, 0.25f);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(w->Position(), Vector3(3, 4, 7)) << "exactly on the target, z kept";
  EXPECT_FALSE(w->IsMoving());
  Step(4, 0.25f);
  EXPECT_EQ(finished, 1);
}

TEST_F(CharacterAnimationTest, AMoveInPlaceFinishesAtOnceAndABadSpeedIsRefused) {
  CharacterAnimation* w = Walker({2, 2, 0});
  int finished = 0;
  w->onFinish = [&] { ++finished; };
  // The target differs only in z, which doesn't count as distance, so onFinish runs inside MoveTo
  // before any frame passes.
  w->MoveTo({2, 2, 5}, 3);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(w->IsMoving());
  EXPECT_EQ(w->status, Status::Down);
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // 1e-44 is positive and finite, but 7 units divided by it overflow a float, so such a move would
  // never end. It is refused like zero, negative and non-finite speeds.
  for (float speed : {0.0f, -1.0f, nan, inf, 1e-44f}) {
    w->MoveTo({9, 2, 0}, speed);
    EXPECT_FALSE(w->IsMoving()) << speed;
  }
  w->MoveTo({nan, 2, 0}, 1);
  EXPECT_FALSE(w->IsMoving());
  Step(10, 0.25f);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(w->Position(), Vector3(2, 2, 0));
  // The refused targets lay to the right, so a facing of Down shows that a refused move doesn't
  // turn the walker either.
  EXPECT_EQ(w->status, Status::Down);
}

TEST_F(CharacterAnimationTest, APathCallsOnFinishOnceAfterItsLastWaypoint) {
  auto* w = Walker<PlayerCharacterAnimation>();
  int finished = 0;
  w->onFinish = [&] { ++finished; };
  // Three segments of length 1 at speed 2 take two frames each. After four frames the walker
  // stands on the second waypoint, and onFinish has stayed silent at both waypoints passed.
  w->MovePath({{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 2);
  Step(4, 0.25f);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(w->Position(), Vector3(1, 1, 0));
  Step(2, 0.25f);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(w->Position(), Vector3(0, 1, 0));
  w->MovePath({}, 2);
  EXPECT_EQ(finished, 1) << "an empty path calls nothing";
}

TEST_F(CharacterAnimationTest, WaypointsInPlaceAreLoopedOverNotRecursed) {
  auto* w = Walker<PlayerCharacterAnimation>({1, 1, 0});
  int finished = 0;
  w->onFinish = [&] { ++finished; };
  // Each waypoint equals the walker's position and is finished as soon as it is begun. Starting
  // the next one from within the previous one's finish would nest 300,000 calls deep.
  std::vector<Vector3> path(300'000, Vector3{1, 1, 0});
  w->MovePath(path, 1);
  EXPECT_EQ(finished, 1);
  path.push_back({2, 1, 0});
  // The points in place are used up within this call, and only the last segment, one unit at speed
  // 1, needs the four frames below.
  w->MovePath(path, 1);
  EXPECT_TRUE(w->IsMoving());
  Step(4, 0.25f);
  EXPECT_EQ(finished, 2);
  EXPECT_EQ(w->Position(), Vector3(2, 1, 0));
}

TEST_F(CharacterAnimationTest, AFollowerStandsBehindItsLeader) {
  CharacterAnimation* leader = Walker({10, 0, 0}, 16, "Leader");
  leader->SetStatus(Status::Left);
  CharacterAnimation* trail = Walker({14, 3, 0}, 16, "Trail");
  auto* f = trail->gameObject()->AddComponent<CharacterFollower>();
  f->leader = leader;
  // The leader at (10, 0) faces Left, so the place behind it is one unit to the right, at (11, 0).
  // The follower gets two seconds to close in from (14, 3) and also takes over the leader's
  // facing.
  Step(120, 1.0f / 60);
  const Vector3 p = trail->transform()->localPosition();
  EXPECT_LE((p - Vector3{11, 0, 0}).magnitude(), 0.1f);
  EXPECT_EQ(trail->status, Status::Left);
  // One frame as long as distance / speed jumps onto the standing point.
  trail->transform()->setLocalPosition({14, 3, 0});
  Step(1, 0.25f);
  EXPECT_EQ(trail->transform()->localPosition(), Vector3(11, 0, 0));
  // Without its own walker it still follows, saying so once.
  SceneObject* loose = SceneObject::Create("Loose");
  loose->transform()->setLocalPosition({12, 0, 0});
  auto* g = loose->AddComponent<CharacterFollower>();
  g->leader = leader;
  Step(30, 1.0f / 60);
  EXPECT_LE((loose->transform()->localPosition() - Vector3{11, 0, 0}).magnitude(), 0.1f);
  EXPECT_EQ(mConsole->Count("CharacterFollower on Loose: no CharacterAnimation"), 1) << mConsole->Dump();
  // A speed that never arrives is not followed.
  g->speed = 0;
  loose->transform()->setLocalPosition({0, 0, 0});
  Step(10, 0.25f);
  EXPECT_EQ(loose->transform()->localPosition(), Vector3(0, 0, 0));
}

TEST_F(CharacterAnimationTest, AnAreaNamedTriggerHalvesTheAlphaWhileInside) {
  CharacterAnimation* w = Walker();
  SpriteRenderer* shadow = w->shadow.get();
  // Only the exact, lower-case name matches; a longer name or a capital leaves the alpha at 1.
  for (const char* name : {"trigger", "triggers", "trigger_x", "Trigger"}) {
    SCOPED_TRACE(name);
    Collider2D* area = Area(name);
    const bool named = std::string(name) == "trigger";
    // The handlers are called directly, so no physics step is needed to bring about the contact.
    w->OnTriggerEnter2D(*area);
    EXPECT_EQ(w->anim->Renderer()->color.a, named ? 0.5f : 1.0f);
    EXPECT_EQ(shadow->color.a, named ? 0.5f : 1.0f);
    w->OnTriggerExit2D(*area);
    EXPECT_EQ(w->anim->Renderer()->color.a, 1.0f);
    EXPECT_EQ(shadow->color.a, 1.0f);
  }
}

TEST_F(CharacterAnimationTest, TheBlinkEndsInTheShadowsColour) {
  CharacterAnimation* w = Walker();
  // This colour differs from the body's in all four channels, so the final comparison shows that
  // the whole colour is copied, not just the alpha.
  w->shadow->color = {0.3f, 0.4f, 0.5f, 0.5f};
  w->Fade();
  Step(6, 1.0f / 60);  // 0.1 s: the first fade is over
  EXPECT_NEAR(w->anim->Renderer()->color.a, 0.0f, 1e-5);
  Step(6, 1.0f / 60);
  EXPECT_NEAR(w->anim->Renderer()->color.a, 1.0f, 1e-5);
  w->Fade();  // again from the start, not two blinks at once
  StepSeconds(1.0);
  EXPECT_EQ(w->anim->Renderer()->color, Color(0.3f, 0.4f, 0.5f, 0.5f));
}

TEST_F(CharacterAnimationTest, PartsMissingAreSaidOnceAndSkipped) {
  SceneObject* go = SceneObject::Create("Ghost");
  auto* w = go->AddComponent<CharacterAnimation>();
  // Both calls touch the body and the shadow, so each missing part is met several times but
  // reported once.
  for (int i = 0; i < 3; ++i) {
    w->SetAlpha(0.5f);
    w->Fade();
  }
  EXPECT_EQ(mConsole->Count("CharacterAnimation on Ghost: no body"), 1) << mConsole->Dump();
  EXPECT_EQ(mConsole->Count("CharacterAnimation on Ghost: no shadow"), 1) << mConsole->Dump();
  w->MoveTo({1, 0, 0}, 4);  // walking needs no body
  Step(2, 0.25f);
  EXPECT_EQ(w->Position(), Vector3(1, 0, 0));
}

TEST_F(CharacterAnimationTest, OnFinishMayDestroyItsWalkerAtOnce) {
  auto* w = Walker<PlayerCharacterAnimation>();
  // The reference turns false once the object is really gone, which lets the test tell "destroyed"
  // from "still in memory".
  const ObjectRef<CharacterAnimation> ref(w);
  int finished = 0;
  w->onFinish = [&] {
    ++finished;
    // Control returns into the walker's own code after this callback, so its memory has to last
    // until the frame ends.
    DestroyImmediate(w->gameObject());
    EXPECT_TRUE(ref) << "kept until the frame's end";
  };
  // Each segment takes one frame of 0.25 s at speed 4. onFinish therefore runs in the second
  // frame, and the third shows that the destroyed walker does nothing more.
  w->MovePath({{1, 0, 0}, {2, 0, 0}}, 4);
  Step(3, 0.25f);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace skiff::shell
