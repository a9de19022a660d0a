#include "shell/ui/UIFollower.h"

#include "tests/shell/ui/ListenerFixture.h"

namespace skiff::shell {
namespace {

using UIFollowerTest = test::ListenerTest;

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
  EXPECT_EQ(tag->transform()->position(), Vector3(11, 18, 5));
  EXPECT_EQ(still->transform()->position(), Vector3(1, 2, 3));
  // Moved: followed in the next frame.
  target->transform()->setPosition({-40, 0, 0});
  Step();
  EXPECT_EQ(tag->transform()->position(), Vector3(-39, -2, 5));
  DestroyImmediate(target);
  Step();
  EXPECT_EQ(tag->transform()->position(), Vector3(-39, -2, 5));  // gone: stays
}

}  // namespace
}  // namespace skiff::shell
