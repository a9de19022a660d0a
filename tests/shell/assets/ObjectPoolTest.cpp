#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/assets/ObjectPool.h"
#include "shell/assets/PoolManager.h"
#include "tests/support/ShellFixture.h"

namespace skiff::shell {

struct Shot {
  int damage = 0;
  bool operator==(const Shot&) const = default;
};
// Claims a registered type's name, to show that names never mix types.
struct Impostor {
  int id = 0;
};

template <>
struct PoolTypeName<Shot> {
  static std::string_view Get() { return "Shot"; }
};
template <>
struct PoolTypeName<Impostor> {
  static std::string_view Get() { return "SceneObject"; }
};

namespace {

class ObjectPoolTest : public test::ShellTest {
 protected:
  void SetUp() override {
    test::ShellTest::SetUp();
    mPools = SceneObject::Create("Main")->AddComponent<PoolManager>();
    mConsole->Clear();
  }
  PoolManager* mPools = nullptr;
};

constexpr const char* kTwice = "Internal error. Trying to destroy object that is already released to pool.";

TEST_F(ObjectPoolTest, HooksRunOnEveryElementHandedOutAndGivenBack) {
  std::vector<std::string> calls;
  ObjectPool<Shot> pool([&](Shot& s) { calls.push_back("get " + std::to_string(s.damage)); },
                        [&](Shot& s) {
                          calls.push_back("release " + std::to_string(s.damage));
                          s.damage += 100;  // hooks may reset the element in place
                        });
  EXPECT_EQ(pool.Get(), Shot{});  // empty: a default element and no hook
  EXPECT_TRUE(calls.empty());

  pool.Release(Shot{1});
  pool.Release(Shot{2});
  EXPECT_EQ(pool.countInactive(), 2);
  EXPECT_EQ(pool.Get().damage, 102);  // last released on top
  EXPECT_EQ(pool.Get().damage, 101);
  EXPECT_EQ(calls, (std::vector<std::string>{"release 1", "release 2", "get 102", "get 101"}));
  EXPECT_FALSE(mConsole->Contains(kTwice));
}

TEST_F(ObjectPoolTest, ReleasingTheTopElementAgainIsReportedAndStillPushed) {
  int released = 0;
  ObjectPool<std::shared_ptr<int>> pool(nullptr, [&](std::shared_ptr<int>&) { ++released; });
  auto a = std::make_shared<int>(1);
  auto b = std::make_shared<int>(1);  // equal value, different element
  pool.Release(a);
  pool.Release(b);
  EXPECT_EQ(mConsole->Count(kTwice), 0);
  pool.Release(b);
  EXPECT_EQ(mConsole->Count(kTwice), 1);
  ASSERT_EQ(mConsole->lines().size(), 1u);
  EXPECT_EQ(mConsole->lines()[0].level, LogLevel::Error);
  EXPECT_EQ(released, 3);
  EXPECT_EQ(pool.countInactive(), 3);
  EXPECT_EQ(pool.countAll(), 0);  // the pool creates nothing itself
  EXPECT_EQ(pool.countActive(), -3);
  EXPECT_EQ(pool.Get(), b);
  EXPECT_EQ(pool.Get(), b);
  EXPECT_EQ(pool.Get(), a);
}

TEST_F(ObjectPoolTest, ManagerKeysTypedPoolsByTypeName) {
  // No pool yet: nothing handed out, releases are dropped silently.
  EXPECT_EQ(mPools->GetPool<Shot>(), nullptr);
  EXPECT_EQ(mPools->Get<Shot>(), Shot{});
  mPools->Release(Shot{5});
  EXPECT_TRUE(mConsole->lines().empty());

  int gets = 0;
  auto shots = mPools->CreatePool<Shot>([&](Shot&) { ++gets; }, nullptr);
  EXPECT_EQ(mPools->GetPool<Shot>(), shots);
  mPools->Release(Shot{7});
  EXPECT_EQ(shots->countInactive(), 1);
  EXPECT_EQ(mPools->Get<Shot>().damage, 7);
  EXPECT_EQ(gets, 1);

  // Registered types are keyed by their registered name.
  auto objects = mPools->CreatePool<SceneObject*>(nullptr, nullptr);
  SceneObject* o = SceneObject::Create("Pooled");
  mPools->Release(o);
  EXPECT_EQ(mPools->Get<SceneObject*>(), o);
  EXPECT_EQ(PoolTypeName<SceneObject*>::Get(), "SceneObject");

  // Another type under the same name replaces the entry and is never
  // handed back as the wrong type.
  mPools->CreatePool<Impostor>(nullptr, nullptr);
  EXPECT_EQ(mPools->GetPool<SceneObject*>(), nullptr);
  ASSERT_NE(mPools->GetPool<Impostor>(), nullptr);
  EXPECT_EQ(mPools->GetPool<Shot>(), shots);

  // Creating again replaces the pool, dropping its idle elements.
  mPools->Release(Shot{8});
  auto fresh = mPools->CreatePool<Shot>(nullptr, nullptr);
  EXPECT_NE(fresh, shots);
  EXPECT_EQ(mPools->Get<Shot>(), Shot{});
  EXPECT_EQ(shots->countInactive(), 1);
}

}  // namespace
}  // namespace skiff::shell
