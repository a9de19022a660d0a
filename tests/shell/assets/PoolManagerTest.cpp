/*
 * Drives named pools of scene objects through a live PoolManager: filling them from a template,
 * taking copies out, giving them back, and failing with the right message. Every test starts from
 * an owner object that carries the manager and from a "Bullet" template with a Text. A copy waits
 * inactive under a shared "ObjectPool" child of the owner, leaves through Get as active, and
 * returns through Release to the top of its pool's stack. The set-up clears the console last, so
 * checks on the whole log see only what the test body caused.
 */
#include <set>

#include <gtest/gtest.h>

#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "shell/assets/PoolManager.h"
#include "tests/support/ShellFixture.h"

namespace skiff::shell {
namespace {

class PoolManagerTest : public test::ShellTest {
 protected:
  void SetUp() override {
    test::ShellTest::SetUp();
    // A scaled, moved owner shows that the pool root resets its local values.
    mOwner = SceneObject::Create("Main");
    mOwner->transform()->setLocalPosition({5, 6, 7});
    mOwner->transform()->setLocalScale({2, 2, 2});
    mPools = mOwner->AddComponent<PoolManager>();
    mTemplate = SceneObject::Create("Bullet");
    mTemplate->AddComponent<Text>()->text = "pew";
    mTemplate->transform()->setLocalPosition({1, 2, 3});
    mConsole->Clear();
  }
  // Searches the owner's direct children afresh on each call instead of keeping a pointer, so it
  // stays right after the root is destroyed or made again. Null means no root exists.
  Transform* Root() const {
    for (Transform* t : mOwner->transform()->children())
      if (t->gameObject()->name() == "ObjectPool") return t;
    return nullptr;
  }
  // Gives the level of the first line whose whole text matches. A missing line records a failure
  // but does not stop the test, and the caller's comparison then runs against Info.
  LogLevel LevelOf(const std::string& text) const {
    for (const auto& l : mConsole->lines())
      if (l.text == text) return l.level;
    ADD_FAILURE() << "not logged: " << text;
    return LogLevel::Info;
  }

  SceneObject* mOwner = nullptr;
  PoolManager* mPools = nullptr;
  SceneObject* mTemplate = nullptr;
};

TEST_F(PoolManagerTest, NothingIsCreatedBeforeAPoolIsAskedFor) {
  EXPECT_EQ(Root(), nullptr);
  EXPECT_EQ(mPools->GetPool("a"), nullptr);
  // Checked twice because the lookup in between must not create the root as a side effect.
  EXPECT_EQ(Root(), nullptr);
}

TEST_F(PoolManagerTest, CreatePoolFillsHiddenCopiesUnderTheRootAndNeverGrows) {
  // The size 3 and the maximum 10 differ on purpose: the fourth Get below fails although the
  // maximum is far off.
  auto pool = mPools->CreatePool("a", 3, 10, mTemplate);
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(mPools->GetPool("a"), pool);
  EXPECT_EQ(pool->poolName, "a");
  EXPECT_EQ(pool->poolSize, 3);
  EXPECT_EQ(pool->maxSize, 10);

  Transform* root = Root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(pool->poolRoot.get(), root);
  // With the owner scaled by 2 and moved to 5, 6, 7, attaching the root while keeping its world
  // values would leave a local scale of 0.5 and a shifted position.
  EXPECT_EQ(root->localScale(), Vector3::one());
  EXPECT_EQ(root->localPosition(), (Vector3{0, 0, 0}));
  ASSERT_EQ(root->childCount(), 3);
  for (Transform* t : root->children()) {
    SceneObject* o = t->gameObject();
    EXPECT_NE(o, mTemplate);
    EXPECT_FALSE(o->activeSelf());
    EXPECT_EQ(o->name(), "Bullet");
    ASSERT_NE(o->GetComponent<Text>(), nullptr);
    EXPECT_EQ(o->GetComponent<Text>()->text, "pew");
    EXPECT_EQ(t->localPosition(), (Vector3{1, 2, 3}));
  }

  // A set drops duplicates, so its size reaches 3 only if each Get handed out a different copy.
  std::set<SceneObject*> taken;
  for (int i = 0; i < 3; ++i) {
    SceneObject* o = mPools->Get("a");
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->activeSelf());
    // Taking an object activates it but leaves it under the root; moving it elsewhere is up to the
    // caller.
    EXPECT_EQ(o->transform()->parent(), root);
    taken.insert(o);
  }
  EXPECT_EQ(taken.size(), 3u);
  EXPECT_TRUE(mConsole->lines().empty());

  // One failed Get logs two warnings, in this order, and returns null without making a fourth
  // copy.
  EXPECT_EQ(mPools->Get("a"), nullptr);
  auto lines = mConsole->texts();
  EXPECT_EQ(lines, (std::vector<std::string>{"No object available & cannot grow pool: a",
                                             "No object available in pool. Consider setting fixedSize to false.: a"}));
  for (const auto& l : mConsole->lines()) EXPECT_EQ(l.level, LogLevel::Warning);
  EXPECT_EQ(root->childCount(), 3);
}

TEST_F(PoolManagerTest, ReleasedObjectsComeBackLastReturnedFirst) {
  mPools->CreatePool("a", 2, 2, mTemplate);
  SceneObject* x = mPools->Get("a");
  SceneObject* y = mPools->Get("a");
  SceneObject* holder = SceneObject::Create("Holder");
  holder->transform()->setLocalScale({3, 3, 3});
  // Passing false keeps the local values, so x still has local scale 1 here, which is world scale
  // 3 under the holder.
  x->transform()->SetParent(holder->transform(), false);
  x->transform()->setLocalPosition({9, 8, 7});

  mPools->Release("a", x);
  EXPECT_FALSE(x->activeSelf());
  EXPECT_EQ(x->transform()->parent(), Root());
  EXPECT_EQ(x->transform()->localPosition(), (Vector3{9, 8, 7}));  // local values kept
  // Keeping world values on the way back would give 1.5: world scale 3 divided by the root's world
  // scale of 2.
  EXPECT_EQ(x->transform()->localScale(), Vector3::one());
  mPools->Release("a", y);

  EXPECT_EQ(mPools->Get("a"), y);
  SceneObject* again = mPools->Get("a");
  EXPECT_EQ(again, x);
  EXPECT_TRUE(x->activeSelf());
  EXPECT_TRUE(mConsole->lines().empty());
}

TEST_F(PoolManagerTest, FailuresLogTheirMessagesAtTheirLevels) {
  auto pool = mPools->CreatePool("a", 1, 1, mTemplate);
  SceneObject* stray = SceneObject::Create("Stray");
  SceneObject* holder = SceneObject::Create("Holder");
  stray->transform()->SetParent(holder->transform());

  EXPECT_EQ(mPools->Get("b"), nullptr);
  mPools->Release("b", stray);
  // Goes to the pool directly so that its own name check is reached, not the manager's lookup.
  pool->ReturnObjectToPool("A", stray);  // names compare exactly

  struct Case {
    std::string text;
    LogLevel level;
  };
  // The space after the pool name in the third message is part of the text, since LevelOf compares
  // whole lines.
  for (const Case& c : {Case{"Invalid pool name specified: b", LogLevel::Error},
                        Case{"No pool available with name: b", LogLevel::Warning},
                        Case{"Trying to add object to incorrect pool a ", LogLevel::Error}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(mConsole->Count(c.text), 1);
    EXPECT_EQ(LevelOf(c.text), c.level);
  }
  EXPECT_EQ(mConsole->lines().size(), 3u);
  // Refused objects are left alone.
  EXPECT_TRUE(stray->activeSelf());
  EXPECT_EQ(stray->transform()->parent(), holder->transform());
  // Still just the one idle copy from the fill, so the stray was not pushed.
  EXPECT_EQ(pool->availableObjStack.size(), 1u);
}

TEST_F(PoolManagerTest, DestroyedIdleObjectsAreSkipped) {
  mPools->CreatePool("a", 2, 2, mTemplate);
  SceneObject* x = mPools->Get("a");
  SceneObject* y = mPools->Get("a");
  mPools->Release("a", x);
  mPools->Release("a", y);
  Destroy(y);  // marked, still in the tree until the frame ends
  // y was released last and lies on top, so Get has to pass over it to reach x.
  EXPECT_EQ(mPools->Get("a"), x);

  mPools->Release("a", x);
  Destroy(x);
  Step();  // now gone for good
  EXPECT_EQ(mPools->Get("a"), nullptr);
  EXPECT_TRUE(mConsole->Contains("No object available & cannot grow pool: a"));
}

TEST_F(PoolManagerTest, CreatingAPoolAgainReplacesIt) {
  auto first = mPools->CreatePool("a", 1, 1, mTemplate);
  // Reads the idle copy through the stack's handle without taking it out, so the first pool can
  // still hand it over at the end.
  SceneObject* old = first->availableObjStack.top().get();
  auto second = mPools->CreatePool("a", 2, 4, mTemplate);
  EXPECT_EQ(mPools->GetPool("a"), second);
  // One copy from the first pool plus two from the second.
  EXPECT_EQ(Root()->childCount(), 3);  // the old pool's idle copy stays
  SceneObject* a = mPools->Get("a");
  SceneObject* b = mPools->Get("a");
  EXPECT_NE(a, old);
  EXPECT_NE(b, old);
  // The second pool has only its own two copies: it neither borrows the old one nor grows towards
  // its maximum of 4.
  EXPECT_EQ(mPools->Get("a"), nullptr);
  // The caller's handle on the old pool still works.
  EXPECT_EQ(first->NextAvailableObject(), old);
}

TEST_F(PoolManagerTest, PoolsFromAJsonTemplateShareOneRoot) {
  std::string error;
  auto node = nlohmann::json::parse(R"({"name": "Label", "components": [{"component": "Text", "text": "hi"}]})");
  SceneObject* t = InstantiateTemplate(node, nullptr, &error);
  ASSERT_NE(t, nullptr) << error;
  mPools->CreatePool("labels", 1, 1, t);
  mPools->CreatePool("bullets", 1, 1, mTemplate);
  Transform* root = Root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(mOwner->transform()->childCount(), 1);
  EXPECT_EQ(root->childCount(), 2);
  SceneObject* label = mPools->Get("labels");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetComponent<Text>()->text, "hi");
  EXPECT_EQ(mPools->Get("bullets")->name(), "Bullet");
}

TEST_F(PoolManagerTest, ADestroyedRootIsMadeAgain) {
  mPools->CreatePool("a", 1, 1, mTemplate);
  // Destroys at once, without waiting for the frame to end, so the next line can already expect no
  // root.
  DestroyImmediate(Root()->gameObject());
  EXPECT_EQ(Root(), nullptr);
  mPools->CreatePool("b", 1, 1, mTemplate);
  ASSERT_NE(Root(), nullptr);
  EXPECT_EQ(Root()->childCount(), 1);
  // The name "a" is still asked for by its old pool entry, but the copy it held is dead, so
  // nothing can be handed out.
  EXPECT_EQ(mPools->Get("a"), nullptr);  // its copy went with the old root
}

}  // namespace
}  // namespace skiff::shell
