#pragma once
// A real Lua state for the extension module tests: standard libraries, the
// `pb` and `struct` modules preloaded (and required into globals of the same
// names) and a few assertion helpers written in Lua:
//   hex(s) / unhex(h)         bytes <-> "08 96 01"
//   diff(a, b)                nil when equal (deep, NaN equals NaN), else a path
//   same(a, b, what)          raises with the diff
//   fails(text, f, ...)       f must raise an error containing text
#include <string>

#include <lua.hpp>

namespace skiff::test {

class LuaHarness {
 public:
  LuaHarness();
  ~LuaHarness();
  LuaHarness(const LuaHarness&) = delete;
  LuaHarness& operator=(const LuaHarness&) = delete;

  // Runs a chunk; "" on success, else the error message with a traceback.
  std::string Run(const std::string& code, const std::string& name = "test");
  void SetGlobal(const char* name, const std::string& value);
  lua_State* state() const { return L; }

 private:
  lua_State* L;
};

// Runs a shell command, returns its exit status; output goes to `log`.
int RunCommand(const std::string& command, const std::string& log);
std::string ReadText(const std::string& path);

}  // namespace skiff::test
