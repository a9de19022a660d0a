#pragma once
// A real Lua state with the bound types, fed scripts from memory, on the
// headless test engine.
#include <map>
#include <memory>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/lua/LuaFileLoader.h"
#include "engine/lua/LuaState.h"
#include "tests/support/EngineFixture.h"

namespace skiff::test {

class MemoryLoader : public LuaFileLoader {
 public:
  std::map<std::string, std::string> files;
  std::optional<std::string> ReadFile(const std::string& name) override {
    auto it = files.find(name);
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
};

class LuaTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    mOwner = SceneObject::Create("LuaOwner");
    mLua = std::make_unique<LuaState>();
    auto loader = std::make_unique<MemoryLoader>();
    mLoader = loader.get();
    mLua->SetLoader(std::move(loader));
    mLua->Bind(mOwner);
  }
  void TearDown() override {
    mLua.reset();
    EngineTest::TearDown();
  }
  // Runs `code`; false (and the error logged) when it fails.
  bool Run(const std::string& code) { return mLua->DoString(code, "=test"); }
  // The value of a global expression, as a string.
  std::string Eval(const std::string& expression) {
    Run("__result = tostring(" + expression + ")");
    lua_getglobal(mLua->L(), "__result");
    std::string out = lua_tostring(mLua->L(), -1) ? lua_tostring(mLua->L(), -1) : "<nil>";
    lua_pop(mLua->L(), 1);
    return out;
  }
  // The error a chunk raises ("" when it runs).
  std::string ErrorOf(const std::string& code) {
    lua_State* L = mLua->L();
    if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) == 0) {
      lua_settop(L, 0);
      return "";
    }
    std::string e = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
    lua_settop(L, 0);
    return e;
  }

  MemoryLoader* mLoader = nullptr;  // the state's
  SceneObject* mOwner = nullptr;
  std::unique_ptr<LuaState> mLua;
};

}  // namespace skiff::test
