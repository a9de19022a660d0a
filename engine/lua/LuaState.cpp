/*
 * Owns one Lua state, sends its script files and modules through the loader, and runs host-started
 * code in protected calls so that a script error is logged and reported as false. The constructor
 * stores `this` in the registry, which lets C functions that receive just a lua_State* get back
 * here through Of. Start passes through DoFile, which gets the bytes from the loader, to DoString,
 * which compiles and runs them; without a loader set first, DoFile fails. Function handles share
 * mCore, and the destructor clears it before closing the state.
 */
#include "engine/lua/LuaState.h"

#include <string>

#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/lua/LuaBinding.h"
#include "engine/lua/LuaFileLoader.h"
#include "engine/lua/LuaWaits.h"

namespace skiff {
namespace {

// The key under which the registry points back at the LuaState.
char STATE_KEY;

// The message handler of host-initiated calls: the error with a traceback.
int Traceback(lua_State* L) {
  const char* msg = lua_tostring(L, 1);
  if (!msg) {
    // An error object with a __tostring that yields a string is reported as that string, with no
    // traceback added.
    if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) return 1;
    msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
  }
  // Level 1 starts the trace at the function that raised, leaving out this handler.
  luaL_traceback(L, L, msg, 1);
  return 1;
}

// package.loaders entry: module "a.b" is the file "a/b.lua" of the loader.
int LoadModule(lua_State* L) {
  size_t n = 0;
  const char* module = luaL_checklstring(L, 1, &n);
  char file[512];
  // The 5 is ".lua" plus the terminating zero: a name of 507 characters just fills the 512 bytes,
  // and 508 is refused.
  if (n + 5 > sizeof file) {
    lua_pushfstring(L, "\n\tmodule name too long");
    // A searcher that returns a string has not found the module; require adds the text to its
    // final error message and tries the next searcher.
    return 1;
  }
  for (size_t i = 0; i < n; ++i) file[i] = module[i] == '.' ? '/' : module[i];
  std::snprintf(file + n, sizeof file - n, ".lua");
  int status = 0;
  bool found = false;
  {
    // lua_error jumps over C++ frames without running destructors, so the loader's bytes and the
    // chunk name live in this inner scope and are gone before anything below raises.
    LuaState* state = LuaState::Of(L);
    LuaFileLoader* loader = state ? state->loader() : nullptr;
    std::optional<std::string> bytes = loader ? loader->ReadFile(file) : std::nullopt;
    if (bytes) {
      found = true;
      // The leading "@" marks the name as a file name, so messages read like "a/b.lua:12:".
      const std::string chunk = std::string("@") + file;
      status = luaL_loadbuffer(L, bytes->data(), bytes->size(), chunk.c_str());
    }
  }
  if (!found) {
    lua_pushfstring(L, "\n\tno script '%s' in the script bundles", file);
    return 1;
  }
  if (status != 0) return lua_error(L);  // the compile error, as require reports it
  return 1;
}

// The value at a global name or a dotted path ("sdk_mgr.message").
int FindFunction(lua_State* L) {
  size_t n = 0;
  const char* name = lua_tolstring(L, 1, &n);
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  size_t start = 0;
  // The loop runs to i == n so that the end of the name closes the last part. For
  // "sdk_mgr.message", i = 7 looks up "sdk_mgr" in the globals and i = 15 looks up "message" in
  // that table.
  for (size_t i = 0; i <= n; ++i) {
    if (i < n && name[i] != '.') continue;
    // A missing or non-table value midway gives nil, where indexing it would raise.
    if (!lua_istable(L, -1)) {
      lua_pushnil(L);
      return 1;
    }
    lua_pushlstring(L, name + start, i - start);
    // This lookup honours __index, so it can run script code and raise; the caller needs a
    // protected call.
    lua_gettable(L, -2);
    lua_remove(L, -2);
    start = i + 1;
  }
  return 1;
}

}  // namespace

LuaState::LuaState() : mCore(std::make_shared<LuaStateCore>()), mWaits(std::make_unique<LuaWaits>()) {
  lua_State* L = luaL_newstate();
  mCore->L = L;
  mCore->owner = this;
  luaL_openlibs(L);
  // The address of STATE_KEY is the key, which no script string or number can collide with.
  lua_pushlightuserdata(L, &STATE_KEY);
  lua_pushlightuserdata(L, this);
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_pushcfunction(L, &Traceback);
  // Kept as a registry reference so that each host call can push the handler by number.
  mCore->tracebackRef = luaL_ref(L, LUA_REGISTRYINDEX);
  InstallLoader();
  lua_settop(L, 0);
}

LuaState::~LuaState() {
  if (Engine* engine = Engine::Instance())
    for (const ObjectRef<Object>& pinned : mPinned) engine->Unpin(pinned.get());
  lua_State* L = mCore->L;
  mWaits->StopAll();  // no coroutine of this state resumes
  // Handles outliving the state turn inert; none may touch it now.
  mCore->L = nullptr;
  // This has to precede lua_close: finalizers run during the close may drop handles, which must
  // then find L null and leave the registry alone.
  mCore->owner = nullptr;
  lua_close(L);
}

LuaState* LuaState::Of(lua_State* L) {
  lua_pushlightuserdata(L, &STATE_KEY);
  lua_rawget(L, LUA_REGISTRYINDEX);
  // A state without the entry gives null, since lua_touserdata returns null for nil. Coroutines
  // share the registry and so find the same LuaState.
  auto* state = static_cast<LuaState*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return state;
}

void LuaState::InstallLoader() {
  lua_State* L = mCore->L;
  // Keep the preload searcher, put the loader's after it, and drop the
  // searchers of loose files and native libraries.
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "loaders");
  lua_rawgeti(L, -1, 1);
  lua_createtable(L, 2, 0);
  // The stack is now package, old loaders, new table, preload searcher, which lets the next line
  // store the searcher as entry 1. LoadModule becomes entry 2, and the new table then replaces
  // package.loaders.
  lua_insert(L, -2);
  lua_rawseti(L, -2, 1);
  lua_pushcfunction(L, &LoadModule);
  lua_rawseti(L, -2, 2);
  lua_setfield(L, -3, "loaders");
  lua_pop(L, 2);
  // No path lookups either.
  lua_getglobal(L, "package");
  lua_pushliteral(L, "");
  lua_setfield(L, -2, "path");
  lua_pushliteral(L, "");
  lua_setfield(L, -2, "cpath");
  lua_pop(L, 1);
}

void LuaState::SetLoader(std::unique_ptr<LuaFileLoader> loader) { mLoader = std::move(loader); }

void LuaState::OpenLibrary(const char* name, lua_CFunction opener) {
  lua_State* L = mCore->L;
  const int top = lua_gettop(L);
  lua_pushcfunction(L, opener);
  lua_pushstring(L, name);
  if (lua_pcall(L, 1, 1, 0) != 0) {
    Console::Error(std::string("Cannot open the script library ") + name + ": " + lua_tostring(L, -1));
  } else if (lua_istable(L, -1)) {
    // Recording the table in package.loaded makes a later require return it without searching.
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaded");
    lua_pushvalue(L, -3);
    lua_setfield(L, -2, name);
  }
  lua_settop(L, top);
}

// The opener does not run here but at the first require of the name, through the preload searcher
// that InstallLoader keeps.
void LuaState::Preload(const char* name, lua_CFunction opener) {
  lua_State* L = mCore->L;
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "preload");
  lua_pushcfunction(L, opener);
  lua_setfield(L, -2, name);
  lua_pop(L, 2);
}

void LuaState::PinWhileRunning(Object* obj) {
  Engine* engine = Engine::Instance();
  if (!obj || !engine) return;
  // The pointer refers to callDepth but shares ownership of the whole core, so the counter stays
  // readable even after this LuaState is destroyed.
  engine->Pin(obj, std::shared_ptr<const int>(mCore, &mCore->callDepth));
  mPinned.emplace_back(obj);
}

void LuaState::Bind(Object* taskOwner) { LuaBinding::Bind(mCore->L, taskOwner); }

bool LuaState::Start() {
  Console::Log("LuaState start");
  return DoFile(STARTUP_SCRIPT);
}

void LuaState::ReportError(std::string_view message) { Console::Error(message); }

bool LuaState::DoFile(const std::string& fileName) {
  std::optional<std::string> bytes = mLoader ? mLoader->ReadFile(fileName) : std::nullopt;
  if (!bytes) {
    ReportError("Cannot open script " + fileName + ": it is in no script bundle");
    return false;
  }
  return DoString(*bytes, "@" + fileName);
}

bool LuaState::DoString(std::string_view code, const std::string& chunkName) {
  lua_State* L = mCore->L;
  // The depth limit of handle calls applies here too; a refusal sets the flag and returns false
  // without logging.
  if (mCore->callDepth >= LuaStateCore::MAX_CALL_DEPTH) {
    mCore->depthExceeded = true;
    return false;
  }
  const int top = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, mCore->tracebackRef);
  bool ok = luaL_loadbuffer(L, code.data(), code.size(), chunkName.c_str()) == 0;
  if (ok) {
    ++mCore->callDepth;
    // The handler sits at top + 1, directly below the compiled chunk. A syntax error never gets
    // this far, so its message is logged without a traceback.
    ok = lua_pcall(L, 0, 0, top + 1) == 0;
    --mCore->callDepth;
  }
  if (!ok) ReportError(lua_tostring(L, -1) ? lua_tostring(L, -1) : "script error");
  lua_settop(L, top);
  return ok;
}

LuaFunction LuaState::GetFunction(const std::string& name, bool logMiss) {
  lua_State* L = mCore->L;
  const int top = lua_gettop(L);
  // Walked in a protected call: a table's __index may raise.
  lua_pushcfunction(L, &FindFunction);
  lua_pushlstring(L, name.data(), name.size());
  ++mCore->callDepth;
  // An error raised during the walk is treated like a missing name, and so is a value that isn't a
  // function, even a callable table.
  const bool found = lua_pcall(L, 1, 1, 0) == 0 && lua_isfunction(L, -1);
  --mCore->callDepth;
  if (!found) {
    lua_settop(L, top);
    if (logMiss) Console::Warning("Lua function " + name + " not exists");
    return {};
  }
  // FromTop pops the function into the registry, and the handle stays valid after the stack is
  // reset.
  LuaFunction f = LuaFunction::FromTop(mCore, name);
  lua_settop(L, top);
  return f;
}

}  // namespace skiff
