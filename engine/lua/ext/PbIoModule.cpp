// pb.io: whole files and stdin/stdout in binary mode. Failures return
// nil and a message; only wrong argument types raise. Arguments are checked
// before a file opens, so no error leaves one open (short of running out of
// memory while reading).
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/lua/ext/ExtArgs.h"
#include "engine/lua/ext/PbLowLevel.h"

namespace skiff::pb {

namespace {

int Failure(lua_State* L, const char* what, const char* name) {
  // Read before any Lua call, since pushing values may allocate and change errno.
  const char* reason = std::strerror(errno);
  lua_pushnil(L);
  if (name)
    lua_pushfstring(L, "%s '%s': %s", what, name, reason);
  else
    lua_pushfstring(L, "%s: %s", what, reason);
  return 2;
}

void CheckPieces(lua_State* L, int first, const char* fn) {
  for (int i = first; i <= lua_gettop(L); ++i) {
    // CheckData refuses numbers, but WritePieces can write them as text, so they pass here.
    if (lua_type(L, i) == LUA_TNUMBER) continue;
    size_t n;
    CheckData(L, i, fn, n);
  }
}

bool WritePieces(lua_State* L, int first, std::FILE* out) {
  for (int i = first; i <= lua_gettop(L); ++i) {
    size_t n;
    // lua_tolstring turns the number into a string in its own argument slot, which keeps the text
    // alive during the write. An empty piece passes the test below, because fwrite then returns 0,
    // equal to n.
    const void* p = lua_type(L, i) == LUA_TNUMBER ? static_cast<const void*>(lua_tolstring(L, i, &n))
                                                  : static_cast<const void*>(CheckData(L, i, "pb.io", n));
    if (std::fwrite(p, 1, n, out) != n) return false;
  }
  return true;
}

int Read(lua_State* L) {
  const char* name = lua_isnoneornil(L, 1) ? nullptr : ext::CheckString(L, 1, "pb.io.read");
  std::FILE* in = name ? std::fopen(name, "rb") : stdin;
  if (!in) return Failure(L, "cannot open", name);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  size_t n;
  do {
    char* p = luaL_prepbuffer(&b);
    n = std::fread(p, 1, LUAL_BUFFERSIZE, in);
    // A full block may not be the last, so a file of exactly LUAL_BUFFERSIZE bytes takes a second
    // read that returns 0.
    luaL_addsize(&b, n);
  } while (n == LUAL_BUFFERSIZE);
  // A short read means either end of file or an error, and the flag has to be read before the
  // stream is closed or cleared.
  bool failed = std::ferror(in) != 0;
  if (name)
    std::fclose(in);
  else
    std::clearerr(in);
  if (failed) return Failure(L, "cannot read", name);
  luaL_pushresult(&b);
  return 1;
}

int Write(lua_State* L) {
  CheckPieces(L, 1, "pb.io.write");
  // Flushing here makes a failure on buffered bytes show up in this call's result.
  if (!WritePieces(L, 1, stdout) || std::fflush(stdout) != 0) return Failure(L, "cannot write", "stdout");
  lua_pushboolean(L, 1);
  return 1;
}

int Dump(lua_State* L) {
  const char* name = ext::CheckString(L, 1, "pb.io.dump");
  CheckPieces(L, 2, "pb.io.dump");
  std::FILE* out = std::fopen(name, "wb");
  if (!out) return Failure(L, "cannot open", name);
  bool ok = WritePieces(L, 2, out);
  // fclose stands first so that it runs even after a failed write. It also writes out what is
  // still buffered, so its own failure counts.
  ok = std::fclose(out) == 0 && ok;
  if (!ok) return Failure(L, "cannot write", name);
  lua_pushboolean(L, 1);
  return 1;
}

}  // namespace

}  // namespace skiff::pb

extern "C" int luaopen_pb_io(lua_State* L) {
  using namespace skiff::pb;
  RegisterLowLevelTypes(L);
  static const luaL_Reg FUNCTIONS[] = {{"read", Read}, {"write", Write}, {"dump", Dump}};
  lua_createtable(L, 0, 3);
  for (const luaL_Reg& r : FUNCTIONS) {
    lua_pushcfunction(L, r.func);
    lua_setfield(L, -2, r.name);
  }
  return 1;
}
