/*
 * Checks the Util calls that start, stop and remove armature animations. A play ends after the
 * animation's length times its round count, and the tests step game time to either side of that
 * moment. Starting with a callback uses the armature's configured animation, while starting
 * without one takes the last played animation, or the default if nothing has played. The removal
 * test instead goes through the static ArmatureFactory, where data is looked up by name.
 */
#include "engine/anim/Armature.h"
#include "engine/anim/ArmatureFactory.h"
#include "shell/util/Util.h"
#include "tests/shell/util/UtilFixture.h"

namespace skiff::test {
namespace {
using shell::Util;

class UtilAnimTest : public UtilTest {
 protected:
  void SetUp() override {
    UtilTest::SetUp();
    go = SceneObject::Create("hero");
    arm = go->AddComponent<Armature>();
    // The arguments are name, seconds per round and stored rounds. The default differs from
    // animationName so that a test can tell which of the two was chosen.
    arm->SetAnimation("idle", 1, 3);
    arm->SetAnimation("jump", 0.5f, 1);
    arm->animationName = "jump";
    arm->defaultAnimation = "idle";
  }
  // Quarter-second frames keep the game time exact.
  void Seconds(double s) { Step(static_cast<int>(s * 4), 0.25f); }
  SceneObject* go = nullptr;
  Armature* arm = nullptr;
};

TEST_F(UtilAnimTest, CallbackRunsOnceWhenTheConfiguredAnimationCompletes) {
  int calls = 0;
  Util::PlayDragonBones(go, 2, [&] { ++calls; });
  EXPECT_EQ(arm->lastAnimationName(), "jump");
  Seconds(0.75);
  EXPECT_EQ(calls, 0);  // 2 rounds of 0.5 s
  Seconds(0.5);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(arm->isPlaying());
  EXPECT_FALSE(arm->HasEventListener(Armature::COMPLETE));

  // A later completion of the same armature leaves the old callback alone.
  arm->Play("jump", 1);
  Seconds(1);
  EXPECT_EQ(calls, 1);
}

TEST_F(UtilAnimTest, EachCallGetsItsOwnCallback) {
  std::vector<std::string> calls;
  // The first callback starts the next play; neither runs twice.
  Util::PlayDragonBones(go, 1, [&] {
    calls.push_back("first");
    // This play starts while the first completion is still being handled, so cleaning up the old
    // listener must not take the new one with it. Both 0.5 s plays fit into the 2 s stepped below.
    Util::PlayDragonBones(go, 1, [&] { calls.push_back("second"); });
  });
  Seconds(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}

TEST_F(UtilAnimTest, PlayWithoutCountUsesTheStoredOne) {
  Util::PlayDragonBones(go);  // nothing played yet: the default, 3 rounds
  EXPECT_EQ(arm->lastAnimationName(), "idle");
  // Three rounds of 1 s end at 3 s, so the animation still runs at 2.5 s and has stopped by 3.5 s.
  Seconds(2.5);
  EXPECT_TRUE(arm->isPlaying());
  Seconds(1);
  EXPECT_FALSE(arm->isPlaying());

  arm->Play("jump", 5);
  Util::StopDragonBones(go);
  EXPECT_FALSE(arm->isPlaying());
  Util::PlayDragonBones(go);  // the last played, with its stored single round
  EXPECT_EQ(arm->lastAnimationName(), "jump");
  // One round takes 0.5 s. Had the 5 rounds of the direct Play carried over, it would run for 2.5
  // s.
  Seconds(0.75);
  EXPECT_FALSE(arm->isPlaying());
}

TEST_F(UtilAnimTest, StoppedPlaysNeverCallBack) {
  int calls = 0;
  Util::PlayDragonBones(go, 1, [&] { ++calls; });
  Seconds(0.25);
  // Stops halfway through the 0.5 s round, before a completion could have fired.
  Util::StopDragonBones(go);
  Seconds(2);
  EXPECT_EQ(calls, 0);
}

TEST_F(UtilAnimTest, ObjectsWithoutArmatureAreLeftAlone) {
  SceneObject* plain = SceneObject::Create("plain");
  int calls = 0;
  Util::PlayDragonBones(plain, 1, [&] { ++calls; });
  Util::PlayDragonBones(plain);
  Util::StopDragonBones(plain);
  Util::PlayDragonBones(nullptr, 1, [&] { ++calls; });
  Seconds(2);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(mConsole->lines().empty());
}

TEST_F(UtilAnimTest, RemoveDragonBonesDisposesSkeletonAndAtlas) {
  auto skeleton = std::make_shared<SkeletonData>();
  skeleton->name = "hero";
  auto atlas = std::make_shared<TextureAtlasData>();
  atlas->name = "hero";
  auto other = std::make_shared<SkeletonData>();
  other->name = "boss";
  ArmatureFactory::AddSkeletonData(skeleton);
  ArmatureFactory::AddTextureAtlasData(atlas);
  ArmatureFactory::AddSkeletonData(other);

  // The local shared pointers keep the objects alive after the factory drops them, so their
  // disposed flags can still be read.
  Util::RemoveDragonBones("hero");
  EXPECT_FALSE(ArmatureFactory::HasSkeletonData("hero"));
  EXPECT_FALSE(ArmatureFactory::HasTextureAtlasData("hero"));
  EXPECT_TRUE(skeleton->disposed);
  EXPECT_TRUE(atlas->disposed);
  EXPECT_TRUE(ArmatureFactory::HasSkeletonData("boss"));
  EXPECT_FALSE(other->disposed);
}

}  // namespace
}  // namespace skiff::test
