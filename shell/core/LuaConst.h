#pragma once
// Folders and switches of the script-binding layer, set when first used.
#include <string>

namespace skiff::shell {

class LuaConst {
 public:
  static std::string luaDir();         // development-time script folder
  static std::string bindingLuaDir();  // development-time folder of the binding's own scripts
  static inline std::string osDir = "Android";
  static std::string luaResDir();  // loose script files read first
  static std::string debuggerDir();
  static inline bool openLuaSocket = true;
  static inline bool openLuaDebugger = false;
  // The binding layer's folder name.
  static constexpr const char* BindingFolder = "Binding";
};

}  // namespace skiff::shell
