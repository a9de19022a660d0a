#include "shell/script/LuaManager.h"

#include "engine/core/Files.h"
#include "engine/lua/LuaLibs.h"
#include "shell/core/LuaConst.h"
#include "shell/util/Util.h"

namespace skiff::shell {
namespace {
// require(DEBUGGER_MODULE): the remote debugger's main script, a loose file
// of LuaConst::debuggerDir() that the developer put there.
int OpenDebugger(lua_State* L) {
  bool loaded = false;
  {
    const std::string path = LuaConst::debuggerDir() + LuaManager::DEBUGGER_MODULE + ".lua";
    const std::optional<std::string> text = files::ReadAll(path);
    if (!text)
      lua_pushfstring(L, "the remote debugger's script %s cannot be read", path.c_str());
    else
      loaded = luaL_loadbuffer(L, text->data(), text->size(), ("@" + path).c_str()) == 0;
  }
  // Raised once nothing of the block above is alive.
  if (!loaded) return lua_error(L);
  lua_pushvalue(L, 1);  // the module name, as require passes it
  lua_call(L, 1, 1);
  return 1;
}
// Opened as a library opener registers itself: the module table under its
// name in package.loaded and as a global (lpeg's own opener does both).
void OpenAsGlobal(LuaState* lua, const char* name, lua_CFunction opener) {
  lua->OpenLibrary(name, opener);
  lua_State* L = lua->L();
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "loaded");
  lua_getfield(L, -1, name);
  if (lua_istable(L, -1)) {
    lua_pushvalue(L, -1);
    lua_setglobal(L, name);
  }
  lua_pop(L, 3);
}
}  // namespace

SKIFF_DEFINE_TYPE(LuaManager, LuaClient::StaticType()) {
  t.describe("The script host");
  t.method("Initialize", &LuaManager::Initialize, "Opens the script bundles and runs main.lua");
  t.method("GetFunction", &LuaManager::GetFunction, "The handle of a script function by global or dotted name")
      .params("name");
  // From a script the state would be torn down under the running call:
  // the restart starts at the end of the frame.
  t.method(
      "Restart", +[](LuaManager& m) { StartTask(&m, m.RestartAtEndOfFrame()); },
      "Builds the script state anew (after this frame); it starts again with the next Initialize");
}

std::unique_ptr<LuaFileLoader> LuaManager::InitLoader() {
  auto loader = std::make_unique<LuaLoader>();
  luaLoader = loader.get();
  return loader;
}

void LuaManager::OpenLibs() {
  LuaState* lua = state();
  lua->OpenLibrary("sproto.core", &luaopen_sproto_core);
  OpenAsGlobal(lua, "pb", &luaopen_pb);
  OpenAsGlobal(lua, "struct", &luaopen_struct);
  OpenAsGlobal(lua, "lpeg", &luaopen_lpeg);
  if (LuaConst::openLuaSocket) {
    lua->Preload("socket.core", &luaopen_socket_core);
    lua->Preload("mime.core", &luaopen_mime_core);
  }
  if (LuaConst::openLuaDebugger) lua->Preload(DEBUGGER_MODULE, &OpenDebugger);
  lua->OpenLibrary("cjson", &luaopen_cjson);
}

void LuaManager::Initialize() {
  mStarted = false;
  if (!hasState()) CreateState();
  if (!luaLoader || !luaLoader->InitBundles()) {
    Util::LogError("LuaManager Initialize failed: the script bundles cannot be opened");
    return;
  }
  if (!StartState()) {
    Util::LogError("LuaManager Initialize failed: the start-up script did not run");
    return;
  }
  mMainRan = false;
  StartMain();
  if (!mMainRan) return;
  StartLooper();
  mStarted = true;
}

void LuaManager::StartMain() {
  LuaState* lua = state();
  if (!lua->DoFile("main.lua")) {
    Util::LogError("LuaManager: main.lua cannot be run");
    return;
  }
  LuaFunction main = lua->GetFunction("main");
  if (!main) {
    Util::LogError("LuaManager: main.lua defines no function main");
    return;
  }
  const bool ran = main.Call();
  main.Dispose();
  if (!ran) {
    Util::LogError("LuaManager: main raised an error");
    return;
  }
  mMainRan = true;
  appPaused = lua->GetFunction("pause");
  appResume = lua->GetFunction("resume");
}

LuaFunction LuaManager::GetFunction(const std::string& name) {
  if (!hasState()) return {};
  return state()->GetFunction(name);
}

void LuaManager::OnPause(bool paused) {
  LuaFunction& handler = paused ? appPaused : appResume;
  if (handler) handler.Call();
}

void LuaManager::OnTeardown() {
  appPaused.Dispose();
  appResume.Dispose();
  luaLoader = nullptr;
  mStarted = false;
}

Task LuaManager::RestartAtEndOfFrame() {
  co_await EndOfFrame();
  co_await Restart();
}

Task LuaManager::Restart() {
  Teardown();
  co_await NextFrame();
  CreateState();
  co_await NextFrame();
}

}  // namespace skiff::shell
