#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

using ObjectTest = test::EngineTest;

TEST_F(ObjectTest, RefReadsNullOnceTheObjectIsRemoved) {
  SceneObject* o = SceneObject::Create("a");
  ObjectRef<SceneObject> ref(o);
  ObjectRef<Transform> tref(o->transform());
  Destroy(o);
  // Still there until the frame ends, but marked.
  ASSERT_EQ(ref.get(), o);
  EXPECT_TRUE(o->IsDestroyed());
  Step();
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(tref.get(), nullptr);
  EXPECT_FALSE(ref);
  // A new object may take the slot; the old handle stays null.
  SceneObject* b = SceneObject::Create("b");
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(ObjectRef<SceneObject>(b).get(), b);
}

TEST_F(ObjectTest, DestroyTakesTheWholeSubtree) {
  SceneObject* root = SceneObject::Create("root");
  SceneObject* child = SceneObject::Create("child", root->transform());
  SceneObject* grand = SceneObject::Create("grand", child->transform());
  ObjectRef<SceneObject> g(grand), c(child), r(root);
  Destroy(child);
  Step();
  EXPECT_TRUE(r);
  EXPECT_FALSE(c);
  EXPECT_FALSE(g);
  EXPECT_EQ(root->transform()->childCount(), 0);
}

TEST_F(ObjectTest, FindsByNameTagAndPath) {
  SceneObject* root = SceneObject::Create("root");
  SceneObject* a = SceneObject::Create("a", root->transform());
  SceneObject* b = SceneObject::Create("b", a->transform());
  b->setTag("Special");
  EXPECT_EQ(root->transform()->Find("a/b"), b->transform());
  EXPECT_EQ(root->transform()->Find("b"), nullptr);  // one level per name
  EXPECT_EQ(root->transform()->Find("a/x"), nullptr);
  EXPECT_EQ(SceneObject::Find("b"), b);
  EXPECT_EQ(SceneObject::Find("root/a/b"), b);
  EXPECT_EQ(SceneObject::FindWithTag("Special"), b);
  a->SetActive(false);
  EXPECT_EQ(SceneObject::FindWithTag("Special"), nullptr);  // inactive objects are not found
  EXPECT_FALSE(b->activeInHierarchy());
  EXPECT_TRUE(b->activeSelf());
}

TEST_F(ObjectTest, ReparentingKeepsWorldPositionOrLocalValues) {
  SceneObject* p = SceneObject::Create("p");
  p->transform()->setLocalPosition({10, 0, 0});
  p->transform()->setLocalScale({2, 2, 1});
  SceneObject* c = SceneObject::Create("c");
  c->transform()->setLocalPosition({4, 2, 0});
  c->transform()->SetParent(p->transform(), true);
  EXPECT_NEAR(c->transform()->position().x, 4, 1e-5);
  EXPECT_NEAR(c->transform()->localPosition().x, -3, 1e-5);
  SceneObject* d = SceneObject::Create("d");
  d->transform()->setLocalPosition({1, 1, 0});
  d->transform()->SetParent(p->transform(), false);
  EXPECT_EQ(d->transform()->localPosition(), Vector3(1, 1, 0));
  EXPECT_NEAR(d->transform()->position().x, 12, 1e-5);
  // No cycles.
  p->transform()->SetParent(d->transform());
  EXPECT_EQ(p->transform()->parent(), nullptr);
}

}  // namespace
}  // namespace skiff
