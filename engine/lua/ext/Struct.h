#pragma once
// The `struct` Lua module: struct.pack, struct.unpack and struct.size convert
// between Lua values and C-struct-like byte strings described by a format
// (endianness, alignment, integers of any size, floats, strings, padding).
#include <lua.hpp>

extern "C" int luaopen_struct(lua_State* L);
