// The committed editor definitions must match the registered script surface.
#include <gtest/gtest.h>

#include "engine/core/Files.h"
#include "engine/lua/LuaDefinitions.h"
#include "tests/support/ShellFixture.h"

namespace skiff::shell {
namespace {

using DefinitionsTest = test::ShellTest;

TEST_F(DefinitionsTest, CommittedFileIsCurrent) {
  const std::string generated = LuaDefinitions();
  EXPECT_NE(generated.find("---@class Transform : Component"), std::string::npos);
  EXPECT_NE(generated.find("function LuaHelper.GetAssetManager() end"), std::string::npos);
  const auto committed = files::ReadAll(SKIFF_LUA_DEFINITIONS);
  ASSERT_TRUE(committed) << SKIFF_LUA_DEFINITIONS << " is missing";
  EXPECT_TRUE(*committed == generated)
      << SKIFF_LUA_DEFINITIONS << " is stale: run build/dev/apps/skiff-luadefs/skiff-luadefs docs/skiff-api.lua";
}

}  // namespace
}  // namespace skiff::shell
