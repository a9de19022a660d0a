#pragma once
// The coroutines of one Lua state that wait on the engine's tasks
// (WaitForSeconds, Yield, ...). The state keeps the table; its waits end
// with it. Main thread only.
#include <cstdint>
#include <unordered_map>

#include <lua.hpp>

#include "engine/task/Task.h"

namespace skiff {

class LuaWaits {
 public:
  LuaWaits() = default;
  ~LuaWaits() { StopAll(); }
  LuaWaits(const LuaWaits&) = delete;
  LuaWaits& operator=(const LuaWaits&) = delete;

  // Records that `co` waits, its thread kept by the registry reference
  // `threadRef` of the main state. Returns the wait's serial: a coroutine
  // resumed some other way and waiting again starts a new wait, so the
  // task of the old one must not resume it.
  uint64_t Add(lua_State* co, int threadRef);
  void SetTask(lua_State* co, TaskHandle task);
  // Whether `co` waits at the wait `serial`.
  bool IsWaiting(lua_State* co, uint64_t serial) const;
  // Forgets the wait of `co` and returns its thread reference for the
  // caller to give back (LUA_NOREF when `co` waits for nothing), and its
  // task in `task`.
  int Take(lua_State* co, TaskHandle* task = nullptr);
  size_t size() const { return mWaiting.size(); }
  // Stops every wait's task and forgets the waits; their coroutines are
  // never resumed. The thread references are not given back: for a state
  // that is closing.
  void StopAll();

 private:
  struct Wait {
    int threadRef = LUA_NOREF;
    uint64_t serial = 0;
    TaskHandle task;
  };
  std::unordered_map<lua_State*, Wait> mWaiting;
  uint64_t mNextSerial = 1;
};

}  // namespace skiff
