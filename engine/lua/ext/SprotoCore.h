#pragma once
// The `sproto.core` Lua module: schema handles (light userdata, shareable
// between states through numbered slots), encode/decode, 0-packing and
// protocol lookup. The Lua scripts `sproto` and `sprotoparser` build on it.
#include <lua.hpp>

// Pushes the module table (for package.preload["sproto.core"]).
extern "C" int luaopen_sproto_core(lua_State* L);
