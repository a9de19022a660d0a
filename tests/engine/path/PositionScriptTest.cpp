// Position as the scripts hold it: a value type with integer X and Y that
// crosses to and from host members (here a finder on a small grid).
#include <gtest/gtest.h>

#include "engine/path/AStarGrid.h"
#include "tests/engine/lua/LuaFixture.h"

namespace skiff {

// One component whose field and method both carry a Position, so reading, writing, passing and
// returning the value can all be tried from a script. The grid is 4 by 4, so an end such as (9, 9)
// lies outside it.
class GridProbe : public Behaviour {
  SKIFF_OBJECT(GridProbe)
 public:
  AStarGrid grid{4, 4};
  Position last;
  std::vector<Position> Path(Position from, Position to) {
    // Stored before the search, so the end asked for is kept even when the path comes back empty.
    last = to;
    return grid.FindPath(from, to, AStarGrid::EdgePattern());
  }
};

SKIFF_DEFINE_TYPE(GridProbe, Behaviour::StaticType()) {
  t.field("last", &GridProbe::last, "the last end asked for");
  t.method("Path", &GridProbe::Path, "cells from one to the other").params("from", "to");
}

namespace {

class PositionScriptTest : public test::LuaTest {
 protected:
  test::TestTypes mTypes{GridProbe::StaticType()};
  void SetUp() override {
    test::LuaTest::SetUp();
    mProbe = mOwner->AddComponent<GridProbe>();
    LuaPush(mLua->L(), mProbe);
    lua_setglobal(mLua->L(), "grid");
  }
  GridProbe* mProbe = nullptr;
};

TEST_F(PositionScriptTest, PositionsCrossBothWays) {
  // From (0, 0) to (2, 1) takes 2 + 1 = 3 steps, and the start counts as a cell, hence 4. Lua
  // indexes from 1, so [4] is the last cell.
  const std::pair<const char*, const char*> cases[] = {
      {"Position(3, -4).Y", "-4"},
      {"Position.New(7).X", "7"},
      {"Position(1, 2)", "(1, 2)"},
      {"Position(1, 2) == Position(1, 2)", "true"},
      {"#grid:Path(Position(0, 0), Position(2, 1))", "4"},
      {"grid:Path(Position(0, 0), Position(2, 1))[4]", "(2, 1)"},
      {"#grid:Path(Position(0, 0), Position(9, 9))", "0"},
  };
  for (const auto& [expr, expected] : cases) EXPECT_EQ(Eval(expr), expected) << expr;
  ASSERT_TRUE(Run("local p = Position(2, 3); p.X = 1; grid.last = p"));
  EXPECT_EQ(mProbe->last, (Position{1, 3}));
  // Integers only, within 32 bits; no arithmetic.
  EXPECT_NE(ErrorOf("return Position(2^40, 0)").find("Position.New: number out of range"), std::string::npos);
  // In Lua 1/0 is infinity, not an error, so the range check has to refuse it.
  EXPECT_NE(ErrorOf("local p = Position(); p.Y = 1/0").find("Position.Y: number out of range"), std::string::npos);
  EXPECT_NE(ErrorOf("return Position(1, 1) + Position(1, 1)"), "");
  // A Vector2 also holds two numbers but is not converted to a Position.
  EXPECT_NE(ErrorOf("return grid:Path(Vector2(0, 0), Position(1, 1))").find("invalid arguments"), std::string::npos);
}

}  // namespace
}  // namespace skiff
