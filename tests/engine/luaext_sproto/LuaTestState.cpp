/*
 * Sets up a Lua state for tests and runs chunks in it, handing results and errors back as strings.
 * The constructor registers the C modules and the script path before it runs the prelude, whose
 * global helpers stay available to later chunks. Run and Error share one protected call and differ
 * in which outcome they report as a test failure.
 */
#include "tests/engine/luaext_sproto/LuaTestState.h"

#include <gtest/gtest.h>

#include "engine/lua/ext/SprotoCore.h"

extern "C" int luaopen_lpeg(lua_State* L);
extern "C" int luaopen_socket_core(lua_State* L);

namespace skiff::test {

const char* const PERSON_DATA_SCHEMA = R"(
.Person {
    name 0 : string
    age 1 : integer
    marital 2 : boolean
    children 3 : *Person
}
.Data {
    numbers 0 : *integer
    bools 1 : *boolean
    number 2 : integer
    bignumber 3 : integer
    double 4 : double
    doubles 5 : *double
    fpn 6 : integer(2)
}
.S {
    names 0 : *string
}
)";

const char* const RPC_SCHEMA = R"(
.package {
    type 0 : integer
    session 1 : integer
    ud 2 : integer
}
.Point { x 0 : integer  y 1 : integer }
add 1 {
    request { a 0 : integer  b 1 : integer }
    response { sum 0 : integer }
}
ping 2 {}                       # no request, no reply
confirm 3 {
    request Point
    response nil                # a reply without content
}
quit 4 { response Point }
)";

namespace {

// The outer parentheses in hex and unhex drop the count that gsub returns as a second result. The
// second loop in deq finds keys that b has and a lacks.
const char* PRELUDE = R"(
function hex(s)
  return (s:gsub(".", function(c) return string.format("%02X ", c:byte()) end):gsub(" $", ""))
end
function unhex(h)
  return (h:gsub("%s+", ""):gsub("..", function(x) return string.char(tonumber(x, 16)) end))
end
function deq(a, b)
  if type(a) ~= "table" or type(b) ~= "table" then return a == b end
  for k, v in pairs(a) do if not deq(v, b[k]) then return false end end
  for k in pairs(b) do if a[k] == nil then return false end end
  return true
end
)";

// Only stores the opener; require calls it when the module is first asked for. The final pop
// removes both tables and leaves the stack as it was.
void Preload(lua_State* L, const char* name, lua_CFunction open) {
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "preload");
  lua_pushcfunction(L, open);
  lua_setfield(L, -2, name);
  lua_pop(L, 2);
}

}  // namespace

LuaTestState::LuaTestState() : mL(luaL_newstate()) {
  luaL_openlibs(mL);
  Preload(mL, "lpeg", luaopen_lpeg);
  Preload(mL, "socket.core", luaopen_socket_core);
  Preload(mL, "sproto.core", luaopen_sproto_core);
  lua_getglobal(mL, "package");
  lua_pushstring(mL, SKIFF_LUA_SCRIPTS "/?.lua");
  lua_setfield(mL, -2, "path");
  lua_pushstring(mL, "");
  lua_setfield(mL, -2, "cpath");
  lua_pop(mL, 1);
  Run(PRELUDE);
}

LuaTestState::~LuaTestState() { lua_close(mL); }

bool LuaTestState::Call(const std::string& code, std::string& out) {
  const int top = lua_gettop(mL);
  // The explicit length lets a chunk contain zero bytes. On failure of either step the error
  // message is on top of the stack, where the result would otherwise be.
  bool ok = luaL_loadbuffer(mL, code.data(), code.size(), "=test") == 0 && lua_pcall(mL, 0, 1, 0) == 0;
  if (ok) {
    lua_getglobal(mL, "tostring");
    lua_pushvalue(mL, -2);
    lua_call(mL, 1, 1);
  }
  size_t len = 0;
  const char* s = lua_tolstring(mL, -1, &len);
  // 18 is the length of the fallback text. The copy has to come before lua_settop, because s
  // points into a string that Lua owns.
  out.assign(s ? s : "(non-string error)", s ? len : 18);
  lua_settop(mL, top);
  return ok;
}

std::string LuaTestState::Run(const std::string& code) {
  std::string out;
  if (!Call(code, out)) {
    ADD_FAILURE() << "Lua error: " << out << "\nin:\n" << code;
    return "<error: " + out + ">";
  }
  return out;
}

std::string LuaTestState::Error(const std::string& code) {
  std::string out;
  if (Call(code, out)) {
    ADD_FAILURE() << "no error, returned " << out << "\nin:\n" << code;
    return "";
  }
  return out;
}

void LuaTestState::SetString(const char* name, const std::string& value) {
  lua_pushlstring(mL, value.data(), value.size());
  lua_setglobal(mL, name);
}

}  // namespace skiff::test
