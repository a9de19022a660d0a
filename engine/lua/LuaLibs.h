#pragma once
// Openers of the script extension libraries linked into Skiff: cjson, LPeg,
// LuaSocket's socket.core and mime.core (Debian's static archives), and
// Skiff's own struct, pb and sproto.core (engine/lua/ext).
#include <lua.hpp>

extern "C" {
int luaopen_cjson(lua_State* L);
int luaopen_lpeg(lua_State* L);
int luaopen_socket_core(lua_State* L);
int luaopen_mime_core(lua_State* L);
int luaopen_sproto_core(lua_State* L);
int luaopen_pb(lua_State* L);
int luaopen_struct(lua_State* L);
}
