#pragma once
// Raising the module's errors: plain messages without a source position
// (the position would be the wrapper script's, not the caller's).
#include <cstdarg>

#include <lua.hpp>

namespace skiff {

[[noreturn]] inline void SprotoRaise(lua_State* L, const char* format, ...) {
  va_list args;
  va_start(args, format);
  lua_pushvfstring(L, format, args);
  va_end(args);
  lua_error(L);
  __builtin_unreachable();
}

}  // namespace skiff
