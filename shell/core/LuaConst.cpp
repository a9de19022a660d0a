#include "shell/core/LuaConst.h"

#include "engine/core/Application.h"

namespace skiff::shell {

// Built on first use and kept, as the folders do not move while running.
std::string LuaConst::luaDir() {
  static const std::string dir = Application::dataPath() + "/Game/Lua";
  return dir;
}
std::string LuaConst::bindingLuaDir() {
  static const std::string dir = Application::dataPath() + "/Game/" + BindingFolder + "/Lua";
  return dir;
}
std::string LuaConst::luaResDir() {
  static const std::string dir = Application::persistentDataPath() + "/" + osDir + "/Lua";
  return dir;
}
std::string LuaConst::debuggerDir() {
  static const std::string dir = luaResDir() + "/mobdebug/";
  return dir;
}

}  // namespace skiff::shell
