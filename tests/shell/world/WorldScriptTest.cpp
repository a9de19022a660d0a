// The world components as scripts see them: the facing enumerations in
// their class tables, typed callbacks set from Lua, write-only Alpha.
#include <memory>

#include <gtest/gtest.h>

#include "engine/lua/LuaState.h"
#include "tests/shell/world/WorldFixture.h"

namespace skiff::shell {
namespace {

// Runs Lua chunks against the world components and reads the results back from the console. The
// scripts print what they see, at once or from callbacks that fire during a later Step, and the
// tests look for those lines. Contains compares whole lines, so each expected text must be
// complete.
class WorldScriptTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    mLua = std::make_unique<LuaState>();
    mLua->Bind(SceneObject::Create("LuaOwner"));
  }
  void TearDown() override {
    // The reverse of SetUp: the script state is bound to a scene object, so it goes before the
    // base class takes the scene down.
    mLua.reset();
    WorldTest::TearDown();
  }
  std::unique_ptr<LuaState> mLua;
};

TEST_F(WorldScriptTest, FacingsAreTablesOfTheirClassesAndCallbacksTakeTheirShapes) {
  ASSERT_TRUE(mLua->DoString(R"(
    print("enums " .. CharacterAnimation.Status.Right .. CharacterAnimation.Status.None .. UICharacter.Status.Up ..
          tostring(UICharacter.Status.None))
    local go = SceneObject.Create("Hero")
    go:AddComponent(SpriteRenderer)
    local body = go:AddComponent(UISpriteRenderAnimation)
    body.Alpha = 0.25
    print("alpha " .. go:GetComponent(SpriteRenderer).color.a .. " " .. tostring(pcall(function() return body.Alpha end)))
    hero = go:AddComponent(MainCharacterAnimation)
    hero.onStopStep = function(dir, pos, time) print("stop " .. dir .. " " .. pos.x .. " " .. pos.y .. " " .. pos.z) end
    hero.onVerify = function(p) return p.x < 100 end
    hero.onNextStep = function(from, to, time, mode) print("step " .. mode .. " " .. tostring(time > 0)) end
    hero.Position = Vector3(1.5, 2, 9)
    hero:Stop()
    hero:MoveDirect(Vector3(1, 0, 0), 2)
    hero.Direction = CharacterAnimation.Status.Up
    print("direction " .. hero.Direction .. " " .. tostring(hero.IsMoving))
  )")) << mConsole->Dump();
  Step(2, 0.125f);
  // Right is 2 and None is 4 in CharacterAnimation, Up is 3 in UICharacter, and UICharacter has no
  // None.
  EXPECT_TRUE(mConsole->Contains("enums 243nil")) << mConsole->Dump();
  // Reading Alpha raises an error, so pcall gives false.
  EXPECT_TRUE(mConsole->Contains("alpha 0.25 false")) << mConsole->Dump();
  // The facing is None (4), and the z of 9 given to Position arrives as 0.
  EXPECT_TRUE(mConsole->Contains("stop 4 1.5 2 0")) << mConsole->Dump();
  EXPECT_TRUE(mConsole->Contains("step 1 true")) << mConsole->Dump();
  EXPECT_TRUE(mConsole->Contains("direction 4 false")) << "no sheet: the facing stays";
}

TEST_F(WorldScriptTest, AScriptCallbackMayDestroyItsCallerAtOnce) {
  ASSERT_TRUE(mLua->DoString(R"(
    local go = SceneObject.Create("Spark")
    go:AddComponent(SpriteRenderer)
    local a = go:AddComponent(UISpriteRenderAnimation)
    a:SetSprites({})
    a.isLoop = false
    a.isDestroyOnFinish = true
    a.onComplete = function(owner)
      Object.DestroyImmediate(owner)
      print("still there " .. tostring(not IsNull(a)))
    end
    spark = go
  )")) << mConsole->Dump();
  // An empty list that does not loop ends its pass on the first step, so one is enough to run the
  // callback.
  Step(1, 0.125f);
  EXPECT_TRUE(mConsole->Contains("still there true")) << mConsole->Dump();
  // This is a second chunk, so it can reach the object only through the global spark.
  ASSERT_TRUE(mLua->DoString("print('gone ' .. tostring(IsNull(spark)))"));
  EXPECT_TRUE(mConsole->Contains("gone true")) << mConsole->Dump();
}

}  // namespace
}  // namespace skiff::shell
