// The committed editor definitions must match the registered script surface.
#include <set>

#include <gtest/gtest.h>

#include "engine/core/Files.h"
#include "engine/core/TypeRegistry.h"
#include "engine/lua/LuaDefinitions.h"
#include "tests/support/ShellFixture.h"

namespace skiff::shell {
namespace {

using DefinitionsTest = test::ShellTest;

TEST_F(DefinitionsTest, CommittedFileIsCurrent) {
  const std::string generated = LuaDefinitions();
  // These two samples, a class line and a function stub, make sure the generator produced real
  // content; otherwise an empty text could equal an empty file.
  EXPECT_NE(generated.find("---@class Transform : Component"), std::string::npos);
  EXPECT_NE(generated.find("function LuaHelper.GetAssetManager() end"), std::string::npos);
  const auto committed = files::ReadAll(SKIFF_LUA_DEFINITIONS);
  ASSERT_TRUE(committed) << SKIFF_LUA_DEFINITIONS << " is missing";
  // Compared as a boolean so that a mismatch prints the short hint instead of two whole files.
  EXPECT_TRUE(*committed == generated)
      << SKIFF_LUA_DEFINITIONS << " is stale: run build/dev/apps/skiff-luadefs/skiff-luadefs docs/skiff-api.lua";
}

// Editors show the declared names; a1, a2... mean a declaration forgot them.
TEST_F(DefinitionsTest, EveryParameterIsNamed) {
  // The reserved words of Lua 5.1. A parameter named after one would make its generated stub
  // invalid Lua.
  const std::set<std::string> keywords = {"and", "break",    "do",     "else", "elseif", "end",   "false",
                                          "for", "function", "if",     "in",   "local",  "nil",   "not",
                                          "or",  "repeat",   "return", "then", "true",   "until", "while"};
  for (const TypeInfo* t : TypeRegistry::Instance().All()) {
    for (const ScriptMethod& m : t->methods) {
      for (const ScriptOverload& o : m.overloads) {
        const ScriptSignature sig = o.signature();
        // Asserted before the names are checked, since a shorter list would let unnamed parameters
        // slip by unseen.
        ASSERT_EQ(sig.params.size(), static_cast<size_t>(o.arity));
        for (size_t i = 0; i < sig.params.size(); ++i) {
          const std::string& name = sig.params[i].first;
          // The fallback names count from 1 while i counts from 0, so the first parameter must not
          // be "a1". Another position may use that name without failing here.
          EXPECT_NE(name, "a" + std::to_string(i + 1)) << t->name << "." << m.name << sig.Arguments();
          EXPECT_FALSE(keywords.count(name)) << t->name << "." << m.name << sig.Arguments();
        }
      }
    }
  }
  const std::string generated = LuaDefinitions();
  EXPECT_NE(generated.find("function Armature:AddEventListener(type, listener) end"), std::string::npos);
  EXPECT_NE(generated.find("function Util.StrInsert(index, value, insert) end"), std::string::npos);
}

}  // namespace
}  // namespace skiff::shell
