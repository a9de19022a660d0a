/*
 * Converts between host types and Lua stack slots, so that a host call can be written with
 * ordinary C++ arguments and a C++ result. Overload resolution picks a LuaPush for each argument,
 * and each must push exactly one slot because the caller passes its argument count to lua_pcall.
 * LuaGet reads a result by its requested type and leaves the stack as deep as it was, so the
 * caller pops.
 */
#pragma once
// Host values onto the Lua stack and back, for calls the host makes into
// the scripts. Objects and value types go through the binding's metatables.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include <lua.hpp>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Script.h"
#include "engine/core/ScriptArg.h"

namespace skiff {

class LuaFunction;

// Implemented by the binding.
void LuaPushObject(lua_State* L, Object* o);
Object* LuaToObject(lua_State* L, int index);  // null unless a live host object
void LuaPushValue(lua_State* L, ScriptType kind, const void* payload);
const void* LuaToValue(lua_State* L, int index, ScriptType kind);  // null unless that value type
void LuaPushScriptValue(lua_State* L, const ScriptValue& v);
ScriptValue LuaToScriptValue(lua_State* L, int index);
void LuaPushFunction(lua_State* L, const LuaFunction& f);

inline void LuaPush(lua_State* L, std::nullptr_t) { lua_pushnil(L); }
inline void LuaPush(lua_State* L, bool v) { lua_pushboolean(L, v); }
// The explicit length keeps zero bytes inside the string.
inline void LuaPush(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
inline void LuaPush(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
// Without this overload a string literal would pick the bool one, since pointer to bool is a
// standard conversion and string_view needs a user-defined one.
inline void LuaPush(lua_State* L, const char* v) { lua_pushstring(L, v); }
template <class T>
requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) void LuaPush(lua_State* L, T v) {
  // With lua_Number a double, integers beyond 2^53 may be rounded: 9007199254740993 arrives as
  // 9007199254740992.
  lua_pushnumber(L, static_cast<lua_Number>(v));
}
template <class T>
requires std::is_enum_v<T>
void LuaPush(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(static_cast<long long>(v))); }
template <class T>
requires std::is_base_of_v<Object, T>
void LuaPush(lua_State* L, T* v) { LuaPushObject(L, v); }
template <class T>
void LuaPush(lua_State* L, const ObjectRef<T>& v) {
  LuaPushObject(L, v.get());
}
inline void LuaPush(lua_State* L, const Vector2& v) { LuaPushValue(L, ScriptType::Vector2, &v); }
inline void LuaPush(lua_State* L, const Vector3& v) { LuaPushValue(L, ScriptType::Vector3, &v); }
inline void LuaPush(lua_State* L, const Vector4& v) { LuaPushValue(L, ScriptType::Vector4, &v); }
inline void LuaPush(lua_State* L, const Color& v) { LuaPushValue(L, ScriptType::Color, &v); }
inline void LuaPush(lua_State* L, const Rect& v) { LuaPushValue(L, ScriptType::Rect, &v); }
inline void LuaPush(lua_State* L, const Quaternion& v) { LuaPushValue(L, ScriptType::Quaternion, &v); }
inline void LuaPush(lua_State* L, const RectOffset& v) { LuaPushValue(L, ScriptType::RectOffset, &v); }
inline void LuaPush(lua_State* L, const Position& v) { LuaPushValue(L, ScriptType::Position, &v); }
inline void LuaPush(lua_State* L, const ScriptValue& v) { LuaPushScriptValue(L, v); }
void LuaPush(lua_State* L, const LuaFunction& f);

// A result of the wrong type gives R{} instead of an error, so the caller can't tell a returned 0
// from a mismatch.
template <class R>
R LuaGet(lua_State* L, int index) {
  // bool is an integral type too, so this branch has to come first. It follows Lua's truth rule:
  // nil and false are false, while 0 and "" are true.
  if constexpr (std::is_same_v<R, bool>) {
    return lua_toboolean(L, index) != 0;
  } else if constexpr (std::is_integral_v<R> || std::is_enum_v<R>) {
    // lua_isnumber also accepts numeric strings, so "12" reads as 12.
    if (!lua_isnumber(L, index)) return R{};
    const double v = lua_tonumber(L, index);
    // Casting a double outside the range of R is undefined behaviour, hence the check before the
    // conversion.
    return detail::IntegerFits<R>(v) ? detail::ToInteger<R>(v) : R{};
  } else if constexpr (std::is_arithmetic_v<R>) {
    return lua_isnumber(L, index) ? static_cast<R>(lua_tonumber(L, index)) : R{};
  } else if constexpr (std::is_same_v<R, std::string>) {
    size_t n = 0;
    // The type test keeps numbers out: lua_tolstring would turn the stack slot itself into a
    // string.
    const char* s = lua_type(L, index) == LUA_TSTRING ? lua_tolstring(L, index, &n) : nullptr;
    return s ? std::string(s, n) : std::string();
  } else if constexpr (std::is_pointer_v<R>) {
    // An object of an unrelated class gives null.
    return dynamic_cast<R>(LuaToObject(L, index));
  } else if constexpr (std::is_same_v<R, ScriptValue>) {
    return LuaToScriptValue(L, index);
  } else {
    static_assert(detail::IsValueType<R>, "unsupported result type");
    const void* v = LuaToValue(L, index, detail::ValueKindOf<R>());
    return v ? *static_cast<const R*>(v) : R{};
  }
}

}  // namespace skiff
