/*
 * Checks that a follower copies its target's x and y plus an offset while keeping its own z. A
 * small walking behaviour moves the target during Update, which shows the follower reading the
 * position after that Update has run.
 */
#include "shell/ui/UIFollower.h"

#include "tests/shell/ui/ListenerFixture.h"

namespace skiff::shell {

// Moves its object one unit right in every Update.
class Walker : public Behaviour {
  SKIFF_OBJECT(Walker)
 public:
  void Update() override { transform()->setPosition(transform()->position() + Vector3(1, 0, 0)); }
};
SKIFF_DEFINE_TYPE(Walker, Behaviour::StaticType()) {}

namespace {

class UIFollowerTest : public test::ListenerTest {
 protected:
  test::TestTypes mTypes{Walker::StaticType()};
};

TEST_F(UIFollowerTest, TheFollowerTakesTheTargetsXAndYPlusTheOffsetAndKeepsItsZ) {
  SceneObject* target = SceneObject::Create("Target", nullptr, true);
  target->transform()->setPosition({10, 20, 30});
  SceneObject* tag = SceneObject::Create("Tag", nullptr, true);
  tag->transform()->setPosition({0, 0, 5});
  SceneObject* still = SceneObject::Create("Still", nullptr, true);
  still->transform()->setPosition({1, 2, 3});
  ASSERT_TRUE(Run(R"(
    local f = SceneObject.Find("Tag"):AddComponent(UIFollower)
    f.follow = SceneObject.Find("Target").transform
    f.offset = Vector3(1, -2, 100)
    SceneObject.Find("Still"):AddComponent(UIFollower)   -- follows nothing
  )"));
  Step();
  // 10 + 1 and 20 - 2; the offset's z of 100 and the target's 30 leave no trace in the 5.
  EXPECT_EQ(tag->transform()->position(), Vector3(11, 18, 5));
  EXPECT_EQ(still->transform()->position(), Vector3(1, 2, 3));
  // Moved by its own Update, added after the follower: followed in the
  // same frame.
  target->transform()->setPosition({-40, 0, 0});
  target->AddComponent<Walker>();
  Step();
  // -40, plus 1 walked, plus 1 of offset is -38; a follower that read the position before Walker
  // moved would stand at -39.
  EXPECT_EQ(tag->transform()->position(), Vector3(-38, -2, 5));
  DestroyImmediate(target->GetComponent<Walker>());
  // The follower's reference now leads to a destroyed object and must count as no target.
  DestroyImmediate(target);
  Step();
  EXPECT_EQ(tag->transform()->position(), Vector3(-38, -2, 5));  // gone: stays
}

}  // namespace
}  // namespace skiff::shell
