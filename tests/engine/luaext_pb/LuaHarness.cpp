/*
 * Boots a Lua state with the extension modules and runs Lua chunks in it, turning failures into
 * plain strings that tests compare with "". The constructor registers both module openers, then
 * runs a prelude that requires them and defines global helpers; later chunks reach those globals
 * because they share the one state. Run leaves the Lua stack as it found it, so calls can follow
 * each other. Two free functions run shell commands and read text files such as their logs.
 */
#include "tests/engine/luaext_pb/LuaHarness.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

#include "engine/lua/ext/Pb.h"
#include "engine/lua/ext/Struct.h"

namespace skiff::test {

namespace {

// diff walks tables with pairs and rawget, so a value served only by a metatable counts as absent;
// its second loop catches keys that only b has.
const char* const PRELUDE = R"LUA(
pb = require "pb"
struct = require "struct"

function hex(s)
  return (s:gsub(".", function(c) return string.format("%02X ", c:byte()) end):gsub(" $", ""))
end

function unhex(h)
  return (h:gsub("%s", ""):gsub("%x%x", function(x) return string.char(tonumber(x, 16)) end))
end

local function key(k)
  if type(k) == "string" then return "." .. k end
  return "[" .. tostring(k) .. "]"
end

function diff(a, b, path)
  path = path or "value"
  if type(a) ~= type(b) then
    return string.format("%s: %s vs %s (%s vs %s)", path, type(a), type(b), tostring(a), tostring(b))
  end
  if type(a) == "number" then
    if a == b or (a ~= a and b ~= b) then return nil end
    return string.format("%s: %.17g vs %.17g", path, a, b)
  end
  if type(a) ~= "table" then
    if a == b then return nil end
    return string.format("%s: %q vs %q", path, tostring(a), tostring(b))
  end
  for k, v in pairs(a) do
    local d = diff(v, rawget(b, k), path .. key(k))
    if d then return d end
  end
  for k in pairs(b) do
    if rawget(a, k) == nil then return path .. key(k) .. ": missing on the left" end
  end
  return nil
end

function same(a, b, what)
  local d = diff(a, b)
  if d then error((what and what .. ": " or "") .. d, 2) end
end

function fails(text, f, ...)
  local ok, e = pcall(f, ...)
  if ok then error("no error, expected one containing '" .. text .. "'", 2) end
  if not tostring(e):find(text, 1, true) then
    error("error '" .. tostring(e) .. "' lacks '" .. text .. "'", 2)
  end
  return e
end
)LUA";

// Runs as the message handler while the failed call's stack is still intact; level 2 leaves this
// function itself out of the trace.
int Traceback(lua_State* L) {
  const char* message = lua_tostring(L, 1);
  lua_getglobal(L, "debug");
  lua_getfield(L, -1, "traceback");
  lua_pushstring(L, message ? message : "(error object is not a string)");
  lua_pushinteger(L, 2);
  lua_call(L, 2, 1);
  return 1;
}

}  // namespace

LuaHarness::LuaHarness() : L(luaL_newstate()) {
  luaL_openlibs(L);
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "preload");
  lua_pushcfunction(L, luaopen_pb);
  lua_setfield(L, -2, "pb");
  lua_pushcfunction(L, luaopen_struct);
  lua_setfield(L, -2, "struct");
  lua_pop(L, 2);
  // The openers must already be in package.preload, because the prelude's first lines require both
  // modules.
  std::string error = Run(PRELUDE, "prelude");
  if (!error.empty()) std::abort();
}

LuaHarness::~LuaHarness() { lua_close(L); }

std::string LuaHarness::Run(const std::string& code, const std::string& name) {
  lua_pushcfunction(L, Traceback);
  int handler = lua_gettop(L);
  std::string result;
  // A chunk that fails to load never reaches lua_pcall, so its message carries no traceback.
  if (luaL_loadbuffer(L, code.data(), code.size(), ("=" + name).c_str()) != 0 || lua_pcall(L, 0, 0, handler) != 0) {
    const char* message = lua_tostring(L, -1);
    result = message ? message : "(error object is not a string)";
    // An empty message would read as success to callers.
    if (result.empty()) result = "(empty error)";
  }
  lua_settop(L, handler - 1);
  return result;
}

void LuaHarness::SetGlobal(const char* name, const std::string& value) {
  lua_pushlstring(L, value.data(), value.size());
  lua_setglobal(L, name);
}

int RunCommand(const std::string& command, const std::string& log) {
  std::string full = command + " >" + log + " 2>&1";
  int status = std::system(full.c_str());
  // A command ended by a signal has no exit status and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace skiff::test
