/*
 * Checks how Lua values and objects are kept alive across the border between host and scripts. The
 * first test holds values through LuaRef and follows liveHandles as copies are made and dropped;
 * the second creates event records from scripts and follows Object::LiveCount as the collector or
 * the state's close releases them. Both compare with a count taken at the start, so what the setup
 * left alive does not matter.
 */
#include "engine/lua/LuaRef.h"

#include <gtest/gtest.h>

#include "engine/ui/PointerEventData.h"
#include "tests/engine/lua/LuaFixture.h"

namespace skiff {
namespace {

class LuaRefTest : public test::LuaTest {
 protected:
  // A reference to the value of `expression`.
  LuaRef Take(const std::string& expression) {
    // The value travels through a temporary global, as Run returns only success or failure.
    EXPECT_TRUE(Run("__v = " + expression));
    lua_getglobal(mLua->L(), "__v");
    LuaRef v = LuaRef::FromTop(mLua->core());
    // Clears the global so that it does not keep the value alive beside the reference.
    Run("__v = nil");
    return v;
  }
};

TEST_F(LuaRefTest, AnyValueGoesBackUnchangedAndTheLastCopyGivesTheReferenceBack) {
  const size_t base = mLua->liveHandles();
  ASSERT_TRUE(Run("item = {name = 'sword'}; items = {}"));
  const char* values[] = {"item", "42", "'text'", "true", "Vector2(1, 2)", "print", "coroutine.create(print)"};
  std::vector<LuaRef> kept;
  for (const char* v : values) kept.push_back(Take(v));
  // Numbers and booleans take a reference as well: seven values, seven handles.
  EXPECT_EQ(mLua->liveHandles(), base + std::size(values));
  LuaRef nothing = Take("nil");
  EXPECT_FALSE(nothing);
  EXPECT_EQ(mLua->liveHandles(), base + std::size(values)) << "nil holds no reference";

  lua_State* L = mLua->L();
  for (const LuaRef& v : kept) {
    // Pushing leaves the value on top of the stack and lua_setglobal takes it off, so the stack
    // stays level through the loop.
    v.Push(L);
    lua_setglobal(L, "__back");
    ASSERT_TRUE(Run("items[#items + 1] = __back"));
  }
  // The chain yields its last operand only if the earlier ones hold, so "thread" confirms the
  // seven values at once.
  EXPECT_EQ(Eval("rawequal(items[1], item) and items[2] == 42 and items[3] == 'text' and items[4] and "
                 "items[5] == Vector2(1, 2) and items[6] == print and type(items[7])"),
            "thread");

  // Another state has other values under the same numbers: it gets nil.
  {
    LuaState other;
    kept[0].Push(other.L());
    EXPECT_TRUE(lua_isnil(other.L(), -1));
    lua_pop(other.L(), 1);
  }

  LuaRef copy = kept[0];
  // Drops seven references, but the first value is shared with copy, so one handle remains.
  kept.clear();
  EXPECT_EQ(mLua->liveHandles(), base + 1) << "the copy still holds the table";
  copy.Reset();
  EXPECT_EQ(mLua->liveHandles(), base);

  // Kept past the state: pushes nothing, releases nothing.
  LuaRef late = Take("item");
  mLua.reset();
  EXPECT_FALSE(late);
}

TEST_F(LuaRefTest, ScriptsCreateEventRecordsThatLiveWhileTheyHoldThem) {
  const size_t objects = Object::LiveCount();
  ASSERT_TRUE(Run(R"(
    ev = PointerEventData()
    ev.position = Vector2(3, 4)
    ev.pressPosition = Vector2(1, 2)
    ev.pointerId = 5
    for i = 1, 100 do PointerEventData() end   -- dropped at once
  )"));
  EXPECT_EQ(Eval("ev.position"), "(3, 4)");
  EXPECT_EQ(Eval("ev.pressPosition"), "(1, 2)");
  EXPECT_EQ(Eval("ev.pointerId"), "5");
  EXPECT_NE(ErrorOf("PointerEventData(1)").find("invalid arguments to method: PointerEventData.New"),
            std::string::npos);
  // Collected twice because Lua runs a userdata's finalizer in one cycle and frees its memory in a
  // later one.
  ASSERT_TRUE(Run("collectgarbage(); collectgarbage()"));
  EXPECT_EQ(Object::LiveCount(), objects + 1) << "only the one held";
  ASSERT_TRUE(Run("ev = nil; collectgarbage(); collectgarbage()"));
  EXPECT_EQ(Object::LiveCount(), objects);
  // Created and left to the state's close.
  ASSERT_TRUE(Run("kept = PointerEventData()"));
  EXPECT_EQ(Object::LiveCount(), objects + 1);
  // Closing the state finalizes what scripts still hold, so the record goes without a collection
  // being asked for.
  mLua.reset();
  EXPECT_EQ(Object::LiveCount(), objects);
}

}  // namespace
}  // namespace skiff
