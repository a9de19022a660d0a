/*
 * Gives the pb modules one way to take binary data and 64-bit integers from Lua and to hand them
 * back. Slices and buffers are recognised by comparing a userdata's metatable with the one
 * registered under its name, so those types must be registered before any such value is made.
 * Integers that a double cannot hold travel as "#" text, which PushInt64Exact writes and
 * CheckInt64 reads through ParseIntegerText.
 */
#include "engine/lua/ext/PbLowLevel.h"

#include <cmath>
#include <cstdio>

#include "engine/lua/ext/ExtArgs.h"
#include "engine/lua/ext/PbEncoder.h"

namespace skiff::pb {

const char* const BUFFER_META = "skiff.pb.Buffer";
const char* const SLICE_META = "skiff.pb.Slice";

void RegisterLowLevelTypes(lua_State* L) {
  RegisterSliceType(L);
  RegisterBufferType(L);
}

void PreloadLowLevel(lua_State* L) {
  lua_getglobal(L, "package");
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "preload");
    if (lua_istable(L, -1)) {
      static const luaL_Reg MODULES[] = {
          {"pb.slice", luaopen_pb_slice},
          {"pb.buffer", luaopen_pb_buffer},
          {"pb.conv", luaopen_pb_conv},
          {"pb.io", luaopen_pb_io},
      };
      for (const luaL_Reg& m : MODULES) {
        lua_pushcfunction(L, m.func);
        lua_setfield(L, -2, m.name);
      }
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

namespace {

// A full userdata with the given metatable, else null.
void* TestUdata(lua_State* L, int idx, const char* meta) {
  void* p = lua_touserdata(L, idx);
  // lua_touserdata also accepts light userdata, hence the type test. When there is no metatable,
  // nothing has been pushed and nothing needs popping.
  if (!p || lua_type(L, idx) != LUA_TUSERDATA || !lua_getmetatable(L, idx)) return nullptr;
  luaL_getmetatable(L, meta);
  bool same = lua_rawequal(L, -1, -2);
  lua_pop(L, 2);
  return same ? p : nullptr;
}

}  // namespace

PbBuffer* TestBuffer(lua_State* L, int idx) { return static_cast<PbBuffer*>(TestUdata(L, idx, BUFFER_META)); }
PbSlice* TestSlice(lua_State* L, int idx) { return static_cast<PbSlice*>(TestUdata(L, idx, SLICE_META)); }

const uint8_t* CheckData(lua_State* L, int idx, const char* fn, size_t& size) {
  // Stands in for null data, so callers get a pointer they can pass to memcpy or fwrite even when
  // the size is 0.
  static const uint8_t EMPTY[1] = {0};
  if (lua_type(L, idx) == LUA_TSTRING) return reinterpret_cast<const uint8_t*>(lua_tolstring(L, idx, &size));
  if (PbSlice* s = TestSlice(L, idx)) {
    const PbSliceView& v = s->top();
    size = v.end - v.pos;
    return s->data ? s->data + v.pos : EMPTY;
  }
  if (PbBuffer* b = TestBuffer(L, idx)) {
    size = b->size;
    return b->data ? b->data : EMPTY;
  }
  ext::TypeFail(L, idx, fn, "string/buffer/slice");
}

void PushDataString(lua_State* L, int idx, const char* fn) {
  size_t n;
  if (lua_type(L, idx) == LUA_TSTRING) return lua_pushvalue(L, idx);
  if (PbBuffer* b = TestBuffer(L, idx)) {
    // The copy allocates, which may run a finaliser: it cannot change the buffer meanwhile.
    bool was = b->busy;
    b->busy = true;
    const uint8_t* p = CheckData(L, idx, fn, n);
    lua_pushlstring(L, reinterpret_cast<const char*>(p), n);
    b->busy = was;
    return;
  }
  // `idx` must be an absolute index here, because it is used again after two values have been
  // pushed.
  if (TestSlice(L, idx)) {
    lua_getfenv(L, idx);
    lua_rawgeti(L, -1, 1);  // keeps the slice's string alive if a finaliser rebinds the slice
    const uint8_t* p = CheckData(L, idx, fn, n);
    lua_pushlstring(L, reinterpret_cast<const char*>(p), n);
    // Puts the copy where the environment table was, then drops the anchored string, so just the
    // copy remains.
    lua_replace(L, -3);
    lua_pop(L, 1);
    return;
  }
  CheckData(L, idx, fn, n);  // raises
}

uint64_t CheckInt64(lua_State* L, int idx, const char* fn) {
  constexpr double TWO63 = 9223372036854775808.0;
  constexpr double TWO64 = 18446744073709551616.0;
  if (lua_type(L, idx) == LUA_TSTRING) {
    size_t n;
    const char* s = lua_tolstring(L, idx, &n);
    uint64_t bits;
    if (!ParseIntegerText(s, n, bits)) ext::ArgFail(L, idx, fn, "integer text expected, got '%s'", s);
    return bits;
  }
  if (lua_type(L, idx) != LUA_TNUMBER) ext::TypeFail(L, idx, fn, "number");
  double d = lua_tonumber(L, idx);
  // Written as a negated range test so that NaN, which fails every comparison, is refused too.
  if (!(d >= -TWO63 && d < TWO64)) ext::ArgFail(L, idx, fn, "number %f has no 64-bit integer form", d);
  // Values below 2^63 go through int64_t, so -1 becomes 64 one bits; converting a negative double
  // straight to unsigned is undefined. Larger ones fit only the unsigned type.
  return d < TWO63 ? uint64_t(int64_t(d)) : uint64_t(d);
}

uint32_t CheckInt32(lua_State* L, int idx, const char* fn) {
  uint64_t bits = CheckInt64(L, idx, fn);
  auto v = int64_t(bits);
  if (!(v >= INT32_MIN && v <= int64_t(UINT32_MAX)))
    ext::ArgFail(L, idx, fn, "%s has no 32-bit integer form", lua_tostring(L, idx));
  return uint32_t(bits);
}

void PushInt64Exact(lua_State* L, uint64_t bits, bool isSigned) {
  constexpr double TWO63 = 9223372036854775808.0;
  constexpr double TWO64 = 18446744073709551616.0;
  char text[32];
  if (isSigned) {
    auto v = int64_t(bits);
    auto d = double(v);
    // Converts to double and back to see whether anything was lost: 9007199254740993 comes back as
    // 9007199254740992, so it is pushed as text. The range test runs first because INT64_MAX
    // rounds up to 2^63, which int64_t cannot hold.
    if (d >= -TWO63 && d < TWO63 && int64_t(d) == v) return lua_pushnumber(L, d);
    if (v < 0)
      std::snprintf(text, sizeof text, "#-%llu", static_cast<unsigned long long>(uint64_t(0) - bits));
    else
      std::snprintf(text, sizeof text, "#%llu", static_cast<unsigned long long>(bits));
  } else {
    auto d = double(bits);
    if (d < TWO64 && uint64_t(d) == bits) return lua_pushnumber(L, d);
    std::snprintf(text, sizeof text, "#%llu", static_cast<unsigned long long>(bits));
  }
  lua_pushstring(L, text);
}

}  // namespace skiff::pb
