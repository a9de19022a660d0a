#pragma once
// The listeners' world: a real script state over the shell's types, an
// overlay canvas the size of the screen and injected input. Scripts note
// what the listeners call in the global list `calls` with note(...).
#include <memory>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/lua/LuaState.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "tests/support/ShellFixture.h"

namespace skiff::test {

class ListenerTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    DestroyImmediate(SceneObject::Find("Main"));  // no start-up chain
    mLua = std::make_unique<LuaState>();
    mLua->Bind(SceneObject::Create("LuaOwner"));
    ASSERT_TRUE(Run(R"(
      calls = {}
      -- Each argument as text; tables by their `name` field.
      function show(v)
        if type(v) == "table" then return "{" .. tostring(v.name) .. "}" end
        return tostring(v)
      end
      function note(...)
        local parts = {}
        for i = 1, select("#", ...) do parts[#parts + 1] = show((select(i, ...))) end
        calls[#calls + 1] = table.concat(parts, " ")
      end
      function noter(what) return function(...) note(what, ...) end end
    )"));
    canvas = SceneObject::Create("Canvas", nullptr, true);
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
  }
  void TearDown() override {
    mLua.reset();
    ShellTest::TearDown();
  }

  bool Run(const std::string& code) { return mLua->DoString(code, "=test"); }
  // The value of an expression, as a string.
  std::string Eval(const std::string& expression) {
    Run("__result = tostring(" + expression + ")");
    lua_getglobal(mLua->L(), "__result");
    std::string out = lua_tostring(mLua->L(), -1) ? lua_tostring(mLua->L(), -1) : "<nil>";
    lua_pop(mLua->L(), 1);
    return out;
  }
  // The calls noted since the last look, joined by " | ".
  std::string Calls() {
    std::string out = Eval("table.concat(calls, ' | ')");
    Run("calls = {}");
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
  size_t Handles() const { return mLua->liveHandles(); }

  // A 100x100 image centred at `centre` (screen pixels: the canvas is the
  // screen), under `parent` or the canvas.
  Image* MakeImage(const std::string& name, Vector2 centre, Transform* parent = nullptr) {
    SceneObject* o = SceneObject::Create(name, parent ? parent : canvas->transform(), true);
    RectTransform* rt = o->rectTransform();
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setSizeDelta({100, 100});
    rt->setPosition({centre.x, centre.y, 0});
    return o->AddComponent<Image>();
  }
  InputSystem& In() { return Engine::Instance()->System<InputSystem>(); }

  std::unique_ptr<LuaState> mLua;
  SceneObject* canvas = nullptr;
};

}  // namespace skiff::test
