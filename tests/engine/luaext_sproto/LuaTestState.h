#pragma once
// A LuaJIT state for the sproto tests: standard libraries, the built-in
// scripts on package.path, and lpeg, socket.core and sproto.core preloaded.
// The prelude defines hex(s), unhex(h) and deq(a, b) (deep equality).
#include <string>

#include <lua.hpp>

namespace skiff::test {

class LuaTestState {
 public:
  LuaTestState();
  ~LuaTestState();
  LuaTestState(const LuaTestState&) = delete;
  LuaTestState& operator=(const LuaTestState&) = delete;

  // Runs a chunk and returns tostring of its first result; a Lua error
  // fails the current test and returns "<error: ...>".
  std::string Run(const std::string& code);
  // Runs a chunk that must raise; returns the message ("" when it did not).
  std::string Error(const std::string& code);
  // Sets a global string (binary safe).
  void SetString(const char* name, const std::string& value);

  lua_State* L() const { return mL; }

 private:
  bool Call(const std::string& code, std::string& out);

  lua_State* mL;
};

// Schemas shared by several tests.
extern const char* const PERSON_DATA_SCHEMA;
extern const char* const RPC_SCHEMA;

}  // namespace skiff::test
