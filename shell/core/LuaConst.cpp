#include "shell/core/LuaConst.h"

#include "engine/core/Application.h"

namespace skiff::shell {

// Built on every read: the folders belong to the running engine.
std::string LuaConst::luaDir() { return Application::dataPath() + "/Game/Lua"; }
std::string LuaConst::bindingLuaDir() { return Application::dataPath() + "/Game/" + BindingFolder + "/Lua"; }
std::string LuaConst::luaResDir() { return Application::persistentDataPath() + "/" + osDir + "/Lua"; }
std::string LuaConst::debuggerDir() { return luaResDir() + "/mobdebug/"; }

void LuaConst::Reset() {
  osDir = Initial::osDir;
  openLuaSocket = Initial::openLuaSocket;
  openLuaDebugger = Initial::openLuaDebugger;
}

}  // namespace skiff::shell
