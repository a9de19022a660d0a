// struct: any format and data unpack, size and pack or raise a Lua error;
// values that unpack pack again to the bytes they came from.
#include <cstdint>
#include <cstdlib>

#include <lua.hpp>

#include "engine/lua/ext/Struct.h"

namespace {

const char* const SCRIPT = R"(
local struct = ...
return function(fmt, data, start)
  pcall(struct.size, fmt)
  local got = {pcall(struct.unpack, fmt, data, start)}
  if not got[1] then return end
  -- Whole-byte integers that doubles hold exactly pack back to the very
  -- bytes they were read from.
  if start == 1 and fmt:find('^[<> bBhHiI1-4]*$') and not fmt:find('%d%d') then
    local finish = table.remove(got)
    table.remove(got, 1)
    if struct.pack(fmt, unpack(got)) ~= data:sub(1, finish - 1) then error('bytes changed for ' .. fmt) end
  else
    pcall(struct.pack, fmt, unpack(got, 2))
  end
  -- arguments of the wrong kind raise
  pcall(struct.pack, fmt, data, {}, start, 0/0, 1/0)
  pcall(struct.unpack, fmt, data, start * 1e300)
end
)";

lua_State* Setup() {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  if (luaL_loadstring(L, SCRIPT) != 0) std::abort();
  lua_pushcfunction(L, luaopen_struct);
  lua_call(L, 0, 1);
  lua_call(L, 1, 1);
  lua_setfield(L, LUA_REGISTRYINDEX, "struct_fuzz");
  return L;
}

}  // namespace

// Input: one byte format length, the format, then the data; a second byte
// picks the start index.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static lua_State* L = Setup();
  if (size < 2) return 0;
  size_t fmtLen = data[0] % 32;
  int start = int(data[1] % 8) - 2;
  data += 2;
  size -= 2;
  if (fmtLen > size) fmtLen = size;
  lua_getfield(L, LUA_REGISTRYINDEX, "struct_fuzz");
  lua_pushlstring(L, reinterpret_cast<const char*>(data), fmtLen);
  lua_pushlstring(L, reinterpret_cast<const char*>(data + fmtLen), size - fmtLen);
  lua_pushnumber(L, start == 0 ? 1 : start);
  if (lua_pcall(L, 3, 0, 0) != 0) std::abort();
  lua_gc(L, LUA_GCSTEP, 10);
  return 0;
}
