#pragma once
// Argument checks shared by the extension modules. Errors name the library
// function ("bad argument #2 to 'pb.slice.unpack' (number expected, got
// nil)"), because the called name Lua would report is often just "?".
// Everything here raises with lua_error, so callers keep only trivially
// destructible objects alive while they run.
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include <lua.hpp>

namespace skiff::ext {

// "fn: message", without a source position.
[[noreturn]] inline void Fail(lua_State* L, const char* fn, const char* format, ...) {
  va_list args;
  va_start(args, format);
  lua_pushfstring(L, "%s: ", fn);
  lua_pushvfstring(L, format, args);
  va_end(args);
  lua_concat(L, 2);
  lua_error(L);
  __builtin_unreachable();
}

[[noreturn]] inline void ArgFail(lua_State* L, int arg, const char* fn, const char* format, ...) {
  va_list args;
  va_start(args, format);
  lua_pushfstring(L, "bad argument #%d to '%s' (", arg, fn);
  lua_pushvfstring(L, format, args);
  lua_pushliteral(L, ")");
  va_end(args);
  lua_concat(L, 3);
  lua_error(L);
  __builtin_unreachable();
}

[[noreturn]] inline void TypeFail(lua_State* L, int arg, const char* fn, const char* expected) {
  ArgFail(L, arg, fn, "%s expected, got %s", expected, luaL_typename(L, arg));
}

inline const char* CheckString(lua_State* L, int arg, const char* fn, size_t* len = nullptr) {
  int t = lua_type(L, arg);
  if (t != LUA_TSTRING && t != LUA_TNUMBER) TypeFail(L, arg, fn, "string");
  return lua_tolstring(L, arg, len);
}

inline double CheckNumber(lua_State* L, int arg, const char* fn) {
  if (lua_type(L, arg) != LUA_TNUMBER) {
    // Numeric strings convert as in the rest of Lua.
    if (lua_type(L, arg) != LUA_TSTRING || !lua_isnumber(L, arg)) TypeFail(L, arg, fn, "number");
  }
  return lua_tonumber(L, arg);
}

inline void CheckType(lua_State* L, int arg, const char* fn, int type) {
  if (lua_type(L, arg) != type) TypeFail(L, arg, fn, lua_typename(L, type));
}

// An integral number within [lo, hi]; NaN, infinities, fractions and
// values outside the range raise instead of converting.
inline int64_t CheckInteger(lua_State* L, int arg, const char* fn, int64_t lo, int64_t hi) {
  double d = CheckNumber(L, arg, fn);
  if (!(d == std::floor(d))) ArgFail(L, arg, fn, "integer expected, got %f", d);
  if (!(d >= double(lo) && d <= double(hi))) ArgFail(L, arg, fn, "%f is outside %f..%f", d, double(lo), double(hi));
  // double(hi) may round up past hi (2^63 for INT64_MAX): clamp before converting.
  if (d >= 9223372036854775807.0) return hi;
  int64_t v = int64_t(d);
  return v < lo ? lo : v > hi ? hi : v;
}

inline int64_t OptInteger(lua_State* L, int arg, const char* fn, int64_t def, int64_t lo, int64_t hi) {
  return lua_isnoneornil(L, arg) ? def : CheckInteger(L, arg, fn, lo, hi);
}

// IEEE single from a double without the undefined conversion of values
// beyond the float range: those become infinities.
inline float ToFloat(double d) {
  constexpr double MAX = 3.4028234663852886e38;
  if (d > MAX) return HUGE_VALF;
  if (d < -MAX) return -HUGE_VALF;
  return float(d);
}

}  // namespace skiff::ext
