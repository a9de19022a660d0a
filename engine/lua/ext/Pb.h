#pragma once
// The `pb` Lua module: protocol-buffer schemas loaded from serialized
// FileDescriptorSets, Lua tables encoded to and decoded from wire bytes,
// reflection over the loaded types and the decoding/encoding options.
// See docs/lua-ext-pb.md.
#include <lua.hpp>

extern "C" int luaopen_pb(lua_State* L);
