// bench_pb_decode SCRIPT ARGS...: runs a Lua script on a plain LuaJIT state
// with Skiff's `pb` and `struct` modules preloaded; ARGS are the script's
// `arg` table. Bench d runs bench/pb/decode.lua with it.
#include <cstdio>

#include <lua.hpp>

#include "engine/lua/ext/Pb.h"
#include "engine/lua/ext/Struct.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_pb_decode SCRIPT [ARGS...]\n");
    return 2;
  }
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "preload");
  lua_pushcfunction(L, luaopen_pb);
  lua_setfield(L, -2, "pb");
  lua_pushcfunction(L, luaopen_struct);
  lua_setfield(L, -2, "struct");
  lua_pop(L, 2);
  lua_createtable(L, argc - 2, 1);
  for (int i = 1; i < argc; ++i) {
    lua_pushstring(L, argv[i]);
    lua_rawseti(L, -2, i - 1);
  }
  lua_setglobal(L, "arg");
  int status = luaL_dofile(L, argv[1]);
  if (status != 0) std::fprintf(stderr, "bench_pb_decode: %s\n", lua_tostring(L, -1));
  lua_close(L);
  return status == 0 ? 0 : 1;
}
