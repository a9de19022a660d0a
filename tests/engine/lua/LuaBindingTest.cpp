#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/lua/LuaFunction.h"
#include "tests/engine/lua/LuaFixture.h"

namespace skiff {

// A component with one member of each kind the scripts see.
class Probe : public Behaviour {
  SKIFF_OBJECT(Probe)
 public:
  float speed = 1.5f;
  std::string label = "probe";
  Vector3 offset{1, 2, 3};
  ObjectRef<Probe> buddy;
  int calls = 0;
  static inline int counter = 7;

  int Add(int a, int b) { return a + b + 0 * ++calls; }
  std::string Add(const std::string& a, const std::string& b) { return a + b; }
  double Scale(double k) { return speed * k; }
  std::string Kind(int) { return "int"; }
  std::string Kind(float) { return "float"; }
  std::string Kind(const std::string&) { return "string"; }
  std::string Kind(Probe*) { return "probe"; }
  std::string Kind(Vector3) { return "vector"; }
  float doubled() const { return speed * 2; }
  static int Twice(int v) { return v * 2; }
};

SKIFF_DEFINE_TYPE(Probe, Behaviour::StaticType()) {
  t.field("speed", &Probe::speed, "how fast");
  t.field("label", &Probe::label, "its name tag");
  t.field("offset", &Probe::offset, "where it sits");
  t.field("buddy", &Probe::buddy, "another probe");
  t.readOnly("doubled", &Probe::doubled, "twice the speed");
  t.method("Add", static_cast<int (Probe::*)(int, int)>(&Probe::Add), "sum");
  t.method("Add", static_cast<std::string (Probe::*)(const std::string&, const std::string&)>(&Probe::Add));
  t.method("Scale", &Probe::Scale, "speed times k");
  t.method("Kind", static_cast<std::string (Probe::*)(int)>(&Probe::Kind), "which overload");
  t.method("Kind", static_cast<std::string (Probe::*)(float)>(&Probe::Kind));
  t.method("Kind", static_cast<std::string (Probe::*)(const std::string&)>(&Probe::Kind));
  t.method("Kind", static_cast<std::string (Probe::*)(Probe*)>(&Probe::Kind));
  t.method("Kind", static_cast<std::string (Probe::*)(Vector3)>(&Probe::Kind));
  t.staticMethod("Twice", &Probe::Twice, "v times 2");
  t.staticField("counter", &Probe::counter, "shared count");
  t.constant("LIMIT", 10, "the most");
}

namespace {

class LuaBindingTest : public test::LuaTest {
 protected:
  void RegisterTypes() override {
    test::LuaTest::RegisterTypes();
    Probe::StaticType();
  }
  void SetUp() override {
    test::LuaTest::SetUp();
    mProbe = mOwner->AddComponent<Probe>();
    lua_State* L = mLua->L();
    LuaPush(L, mProbe);
    lua_setglobal(L, "probe");
  }
  Probe* mProbe = nullptr;
};

TEST_F(LuaBindingTest, SmokeFieldsMethodsStatics) {
  EXPECT_EQ(Eval("probe.speed"), "1.5");
  ASSERT_TRUE(Run("probe.speed = 4"));
  EXPECT_EQ(mProbe->speed, 4);
  EXPECT_EQ(Eval("probe:Add(2, 3)"), "5");
  EXPECT_EQ(Eval("probe:Add('a', 'b')"), "ab");
  EXPECT_EQ(Eval("probe:Kind(2)"), "int");
  EXPECT_EQ(Eval("probe:Kind(2.5)"), "float");
  EXPECT_EQ(Eval("probe:Kind('x')"), "string");
  EXPECT_EQ(Eval("probe:Kind(probe)"), "probe");
  EXPECT_EQ(Eval("probe:Kind(Vector3(1, 2, 3))"), "vector");
  EXPECT_EQ(Eval("Probe.Twice(21)"), "42");
  EXPECT_EQ(Eval("Probe.counter"), "7");
  EXPECT_EQ(Eval("Probe.LIMIT"), "10");
  EXPECT_EQ(Eval("probe.offset.y"), "2");
  EXPECT_EQ(Eval("probe.doubled"), "8");
  EXPECT_NE(ErrorOf("probe:Add(1)").find("invalid arguments to method: Probe.Add"), std::string::npos);
  EXPECT_NE(ErrorOf("probe.doubled = 3").find("Probe.doubled: read-only"), std::string::npos);
  Destroy(mProbe);
  Step(1);
  EXPECT_NE(ErrorOf("return probe.speed").find("Probe.speed: the Probe was destroyed"), std::string::npos);
  EXPECT_EQ(Eval("probe == null"), "true");
}

}  // namespace
}  // namespace skiff
