#pragma once
// What every lua_CFunction of the binding leans on. A Lua error jumps over
// C frames, so a wrapper does its C++ work inside a scope, leaves it, and
// only then raises, with the text kept in a plain buffer (LuaErrorText);
// LuaStackGuard checks in debug builds that the scope left exactly the
// results it reports.
#include <cassert>
#include <cstdarg>
#include <cstdio>

#include <lua.hpp>

namespace skiff {

// The binding's error texts. Trivially destructible: it may live in the
// frame that raises.
struct LuaErrorText {
  char text[320];  // only the first byte is set until there is an error: calls stay cheap

  LuaErrorText() { text[0] = 0; }

  bool empty() const { return text[0] == 0; }
  // "Class.member: what"
  void Member(const char* cls, const char* member, const char* what) { Format("%s.%s: %s", cls, member, what); }
  // "invalid arguments to method: Class.member" and an optional hint.
  void InvalidArguments(const char* cls, const char* member, const char* hint = nullptr) {
    Format(hint ? "invalid arguments to method: %s.%s (%s)" : "invalid arguments to method: %s.%s", cls, member, hint);
  }
  // "invalid value for Class.member: <expected> expected, got <got>"
  void InvalidValue(const char* cls, const char* member, const char* expected, const char* got) {
    Format("invalid value for %s.%s: %s expected, got %s", cls, member, expected, got);
  }
  // "Class.member: the Class was destroyed"
  void Destroyed(const char* cls, const char* member) { Format("%s.%s: the %s was destroyed", cls, member, cls); }
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
  }
  // Raises the text; call it with no C++ object of the frame left alive.
  int Raise(lua_State* L) const {
    lua_pushstring(L, text);
    return lua_error(L);
  }
};

// Debug builds: the scope it guards leaves the stack `results` slots above
// where it found it. Restore() drops what a failed step left behind.
class LuaStackGuard {
 public:
#ifndef NDEBUG
  explicit LuaStackGuard(lua_State* L) : mL(L), mTop(lua_gettop(L)) {}
  ~LuaStackGuard() { assert(lua_gettop(mL) == mTop + mResults && "a binding wrapper left the Lua stack unbalanced"); }
#else
  explicit LuaStackGuard(lua_State*) {}
#endif
  LuaStackGuard(const LuaStackGuard&) = delete;
  LuaStackGuard& operator=(const LuaStackGuard&) = delete;

  int Results(int n) {
    mResults = n;
    return n;
  }
  // After a failed step, which raises next: the error drops whatever the
  // step left on the stack, so only debug builds tidy it for the check.
  void Restore() {
#ifndef NDEBUG
    lua_settop(mL, mTop);
#endif
    mResults = 0;
  }

 private:
#ifndef NDEBUG
  lua_State* mL;
  int mTop;
#endif
  int mResults = 0;
};

}  // namespace skiff
