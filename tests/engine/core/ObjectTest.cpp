/*
 * Checks the lifetime, lookup, active state and reparenting of scene objects on a live engine.
 * Destroy only marks an object, so tests that expect it gone run a frame with Step before they
 * look. The activity tests compare the engine's answer with WalkActive, which recomputes it from
 * each object's own switch up the parent chain. Watch counts enable and disable hooks, to show
 * that they follow the same state.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

using ObjectTest = test::EngineTest;

// Active in the hierarchy, by walking the parents.
bool WalkActive(const SceneObject* o) {
  // Starts at the object itself, so its own switch counts as well as those of its ancestors.
  for (const Transform* t = o->transform(); t; t = t->parent())
    if (!t->gameObject()->activeSelf()) return false;
  return true;
}

// Enables minus disables is 1 while the behaviour is on and 0 while it is off; any other value
// means a hook was missed or repeated.
class Watch : public Behaviour {
 public:
  int enables = 0, disables = 0;
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
};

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
  // The new object's handle works while the old one stays null, so a handle must tell apart
  // successive owners of one slot.
  EXPECT_EQ(ObjectRef<SceneObject>(b).get(), b);
}

// Only the middle object is destroyed: its child goes with it, while its parent stays and no
// longer counts it.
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
  // Unlike the lookup from a transform, the scene-wide one finds a nested object by its bare name
  // as well as by its full path.
  EXPECT_EQ(SceneObject::Find("b"), b);
  EXPECT_EQ(SceneObject::Find("root/a/b"), b);
  EXPECT_EQ(SceneObject::FindWithTag("Special"), b);
  a->SetActive(false);
  EXPECT_EQ(SceneObject::FindWithTag("Special"), nullptr);  // inactive objects are not found
  EXPECT_FALSE(b->activeInHierarchy());
  EXPECT_TRUE(b->activeSelf());
}

TEST_F(ObjectTest, ActiveInHierarchyFollowsSwitchesAndMoves) {
  // On a > b > c and d: "x-" / "x+" switch x off / on, "x>y" moves x under
  // y, "x>" to the top level; then a, b, c, d active in the hierarchy.
  struct Case {
    const char* steps;
    const char* active;
  };
  const Case cases[] = {
      {"", "1111"},       {"a-", "0001"},          {"b-", "1001"},        {"a- b- a+", "1001"},
      {"a- a+", "1111"},  {"c- a- c+ a+", "1111"}, {"b- c>d", "1011"},    {"d- c>d", "1100"},
      {"a- c>", "0011"},  {"d- a>d", "0000"},      {"d- a>d d+", "1111"}, {"b- b>d c>a", "1011"},
      {"a- b>d", "0111"}, {"d- b>d c>d", "1000"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.steps);
    // Each case builds four new objects under the same names and leaves the earlier ones in the
    // scene, so the steps go through these pointers and not through a lookup by name.
    SceneObject* objs[4];
    objs[0] = SceneObject::Create("a");
    objs[1] = SceneObject::Create("b", objs[0]->transform());
    objs[2] = SceneObject::Create("c", objs[1]->transform());
    objs[3] = SceneObject::Create("d");
    // Added while c is active, so the count starts at one enable. In "c- a- c+ a+", c- disables
    // it, c+ changes nothing because a is off, and a+ enables it again: 2 - 1 = 1.
    auto* watch = objs[2]->AddComponent<Watch>();
    std::istringstream steps(k.steps);
    for (std::string step; steps >> step;) {
      // The first letter is the index, so 'c' gives 2. In "c>d" the third letter names the new
      // parent; "c>" has only two characters and so passes null.
      SceneObject* x = objs[step[0] - 'a'];
      if (step[1] == '>')
        x->transform()->SetParent(step.size() > 2 ? objs[step[2] - 'a']->transform() : nullptr);
      else
        x->SetActive(step[1] == '+');
    }
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(objs[i]->activeInHierarchy(), k.active[i] == '1') << objs[i]->name();
      EXPECT_EQ(objs[i]->activeInHierarchy(), WalkActive(objs[i])) << objs[i]->name();
    }
    const bool cActive = k.active[2] == '1';
    EXPECT_EQ(watch->isActiveAndEnabled(), cActive);
    EXPECT_EQ(watch->enables - watch->disables, cActive ? 1 : 0);
  }
}

TEST_F(ObjectTest, InstantiatedTreesTakeTheirParentsActiveState) {
  SceneObject* parent = SceneObject::Create("parent");
  parent->SetActive(false);
  // k is off by its own switch, and g is on but sits below k. Turning the parent on must therefore
  // wake t and s only.
  const auto node = nlohmann::json::parse(R"({"name": "t", "children": [
      {"name": "k", "active": false, "children": [{"name": "g"}]}, {"name": "s"}]})");
  SceneObject* t = InstantiateTemplate(node, parent->transform());
  ASSERT_NE(t, nullptr);
  SceneObject* k = t->transform()->Find("k")->gameObject();
  SceneObject* g = t->transform()->Find("k/g")->gameObject();
  SceneObject* s = t->transform()->Find("s")->gameObject();
  for (SceneObject* o : {t, k, g, s}) EXPECT_FALSE(o->activeInHierarchy()) << o->name();
  parent->SetActive(true);
  EXPECT_TRUE(t->activeInHierarchy());
  EXPECT_TRUE(s->activeInHierarchy());
  EXPECT_FALSE(k->activeInHierarchy());
  EXPECT_FALSE(g->activeInHierarchy());
  // A copy keeps its own switches and takes its new parent's state.
  SceneObject* copy = Instantiate(*t);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->activeInHierarchy());
  EXPECT_FALSE(copy->transform()->Find("k/g")->gameObject()->activeInHierarchy());
  // Switching k is enough to make g active, as g's own switch was on all along.
  k->SetActive(true);
  EXPECT_TRUE(g->activeInHierarchy());
  for (SceneObject* o : {t, k, g, s, copy}) EXPECT_EQ(o->activeInHierarchy(), WalkActive(o)) << o->name();
}

TEST_F(ObjectTest, ReparentingKeepsWorldPositionOrLocalValues) {
  SceneObject* p = SceneObject::Create("p");
  p->transform()->setLocalPosition({10, 0, 0});
  p->transform()->setLocalScale({2, 2, 1});
  SceneObject* c = SceneObject::Create("c");
  c->transform()->setLocalPosition({4, 2, 0});
  // Keeps the world position: the parent sits at x 10 with scale 2, so world 4 becomes local (4 -
  // 10) / 2 = -3.
  c->transform()->SetParent(p->transform(), true);
  EXPECT_NEAR(c->transform()->position().x, 4, 1e-5);
  EXPECT_NEAR(c->transform()->localPosition().x, -3, 1e-5);
  SceneObject* d = SceneObject::Create("d");
  d->transform()->setLocalPosition({1, 1, 0});
  // Keeps the local values instead, so the object moves in the world: 10 + 2 * 1 = 12.
  d->transform()->SetParent(p->transform(), false);
  EXPECT_EQ(d->transform()->localPosition(), Vector3(1, 1, 0));
  EXPECT_NEAR(d->transform()->position().x, 12, 1e-5);
  // No cycles.
  p->transform()->SetParent(d->transform());
  EXPECT_EQ(p->transform()->parent(), nullptr);
}

}  // namespace
}  // namespace skiff
