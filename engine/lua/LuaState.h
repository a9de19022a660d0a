#pragma once
// One Lua interpreter with the host's classes bound into it. Scripts come
// through the state's own LuaFileLoader; errors in calls the host makes are
// logged with their traceback and end only that call.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <lua.hpp>

#include "engine/lua/LuaFunction.h"

namespace skiff {

class LuaFileLoader;
class LuaWaits;

class LuaState {
 public:
  // The name of the binding's own start-up script, read through the loader.
  static constexpr const char* STARTUP_SCRIPT = "skiff.lua";

  // A state with the standard libraries (LuaJIT's bit and ffi included);
  // `require` asks the state's loader.
  LuaState();
  // Ends the script waits, invalidates every handle, then closes the state.
  ~LuaState();
  LuaState(const LuaState&) = delete;
  LuaState& operator=(const LuaState&) = delete;

  lua_State* L() const { return mCore->L; }
  const std::shared_ptr<LuaStateCore>& core() const { return mCore; }
  // The state of a lua_State (its main thread or a coroutine of it).
  static LuaState* Of(lua_State* L);

  // The loader every script file and required module is read through; the
  // state keeps it. Until one is set, no script file exists.
  void SetLoader(std::unique_ptr<LuaFileLoader> loader);
  LuaFileLoader* loader() const { return mLoader.get(); }
  // The coroutines waiting on the engine's tasks (the script-side waits).
  LuaWaits& waits() { return *mWaits; }

  // Calls `opener`; a table it returns becomes package.loaded[name].
  void OpenLibrary(const char* name, lua_CFunction opener);
  // Makes `name` loadable with require through `opener`.
  void Preload(const char* name, lua_CFunction opener);

  // Registers every registered type with the scripts: classes as tables,
  // objects as userdata, value types, enums, and the script-side waits
  // (WaitForSeconds, WaitForFixedUpdate, WaitForEndOfFrame, Yield,
  // StopCoroutine, StartCoroutine), whose tasks die with `taskOwner`.
  void Bind(Object* taskOwner);

  // While the state runs a call, destroying `obj` at once (or a scene
  // object above it) waits for the frame's end: for the objects whose
  // destruction would close this state or free its caller.
  void PinWhileRunning(Object* obj);
  bool running() const { return mCore->callDepth > 0; }

  // Logs "LuaState start" and runs the start-up script.
  bool Start();
  // Runs a script file through the loader. False (logged) when it is
  // missing, does not compile or raises.
  bool DoFile(const std::string& fileName);
  bool DoString(std::string_view code, const std::string& chunkName = "=chunk");

  // The function at a global name or a dotted path through global tables
  // ("sdk_mgr.message"); null, logged "Lua function <name> not exists",
  // when there is none.
  LuaFunction GetFunction(const std::string& name, bool logMiss = true);

  // References handed out and not given back, and given back so far.
  size_t liveHandles() const { return mCore->liveHandles; }
  size_t disposedHandles() const { return mCore->disposals; }

  // Logs a script error with `message` (the traceback when there is one).
  static void ReportError(std::string_view message);

 private:
  void InstallLoader();
  std::shared_ptr<LuaStateCore> mCore;
  std::unique_ptr<LuaFileLoader> mLoader;
  std::unique_ptr<LuaWaits> mWaits;
  std::vector<ObjectRef<Object>> mPinned;
};

}  // namespace skiff
