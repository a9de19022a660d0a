/*
 * Checks a component that plays a list of animation entries on an armature, one after another and
 * then from the top again. Tests add the component first and fill in its configs afterwards, so
 * the entries have to take effect when frames are stepped. The shared armature has two one-second
 * animations and a half-second one, which makes the expected positions simple sums.
 */
#include "shell/util/AnimationSequence.h"

#include "engine/core/Template.h"
#include "tests/shell/util/UtilFixture.h"

namespace skiff::test {
namespace {
using shell::AnimationSequence;

class AnimationSequenceTest : public UtilTest {
 protected:
  void SetUp() override {
    UtilTest::SetUp();
    go = SceneObject::Create("fx");
    arm = go->AddComponent<Armature>();
    arm->SetAnimation("open", 1);
    arm->SetAnimation("loop", 1);
    arm->SetAnimation("close", 0.5f);
  }
  // Which animation plays at the middle of each of the next `n` seconds.
  std::vector<std::string> Timeline(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
      // Two quarter-second frames reach the middle of the second, away from the boundaries where
      // one entry hands over to the next.
      Step(2, 0.25f);
      out.push_back(arm->isPlaying() ? arm->lastAnimationName() : "-");
      Step(2, 0.25f);
    }
    return out;
  }
  SceneObject* go = nullptr;
  Armature* arm = nullptr;
};

TEST_F(AnimationSequenceTest, PlaysTheEntriesInTurnAndStartsOver) {
  auto* seq = go->AddComponent<AnimationSequence>();
  seq->configs = {{"open", 1}, {"loop", 2}, {"close", 2}};
  // One pass lasts 1 x 1 s + 2 x 1 s + 2 x 0.5 s = 4 s, so "close" fills the fourth second and the
  // fifth starts over with "open".
  EXPECT_EQ(Timeline(6), (std::vector<std::string>{"open", "loop", "loop", "close", "open", "loop"}));
  EXPECT_EQ(seq->index(), 1);  // halfway through the second entry

  seq->Replay();
  EXPECT_EQ(seq->index(), 0);
  EXPECT_EQ(Timeline(2), (std::vector<std::string>{"open", "loop"}));
}

TEST_F(AnimationSequenceTest, ConfigSurvivesCopies) {
  auto* seq = go->AddComponent<AnimationSequence>();
  seq->configs = {{"open", 1}, {"close", 3}};
  SceneObject* copy = Instantiate(*go);
  ASSERT_NE(copy, nullptr);
  auto* copied = copy->GetComponent<AnimationSequence>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->configs, seq->configs);
  ASSERT_NE(copy->GetComponent<Armature>(), nullptr);
  EXPECT_EQ(copy->GetComponent<Armature>()->animations, arm->animations);
}

TEST_F(AnimationSequenceTest, EmptyConfigLogsAndGoesOn) {
  go->AddComponent<AnimationSequence>();
  Step();
  ASSERT_EQ(mConsole->lines().size(), 1u);
  EXPECT_EQ(mConsole->lines()[0].level, LogLevel::Error);
  EXPECT_FALSE(arm->isPlaying());
}

TEST_F(AnimationSequenceTest, NeedsAnArmatureAndLetsGoOfItWhenDestroyed) {
  SceneObject* bare = SceneObject::Create("bare");
  bare->AddComponent<AnimationSequence>()->configs = {{"open", 1}};
  Step();
  // A missing armature is passed over silently, whereas an empty config logs an error.
  EXPECT_TRUE(mConsole->lines().empty());

  auto* seq = go->AddComponent<AnimationSequence>();
  seq->configs = {{"open", 1}, {"loop", 1}};
  Step();
  EXPECT_TRUE(arm->HasEventListener(Armature::COMPLETE));
  Destroy(seq);
  Step();
  EXPECT_FALSE(arm->HasEventListener(Armature::COMPLETE));
  // Two seconds outlast the 1 s of "open", so a sequence still listening would have moved on to
  // "loop".
  Step(8, 0.25f);
  EXPECT_EQ(arm->lastAnimationName(), "open");  // the sequence no longer advances
}

}  // namespace
}  // namespace skiff::test
