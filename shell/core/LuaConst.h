#pragma once
// Folders and switches of the script-binding layer. The script host reads
// the switches when it builds a state; the folders follow the application's
// folders.
#include <string>

namespace skiff::shell {

class LuaConst {
  // The switches' values at start.
  struct Initial {
    static constexpr const char* osDir = "Android";
    static constexpr bool openLuaSocket = true;
    static constexpr bool openLuaDebugger = false;
  };

 public:
  static std::string luaDir();         // development-time script folder; nothing reads it at run time
  static std::string bindingLuaDir();  // development-time folder of the binding's own scripts; likewise
  static inline std::string osDir = Initial::osDir;
  // <persistent data>/<osDir>/Lua: loose script files, only the debugger's.
  static std::string luaResDir();
  // The remote debugger's scripts, read only while openLuaDebugger is on.
  static std::string debuggerDir();
  // The host preloads "socket.core" and "mime.core".
  static inline bool openLuaSocket = Initial::openLuaSocket;
  // The host makes the remote debugger loadable ("mobdebug").
  static inline bool openLuaDebugger = Initial::openLuaDebugger;
  // The binding layer's folder name.
  static constexpr const char* BindingFolder = "Binding";

  // The switches back to their values at start (the facade's Reset calls it).
  static void Reset();
};

}  // namespace skiff::shell
