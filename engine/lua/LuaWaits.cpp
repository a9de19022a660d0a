// Script-side waits. A coroutine that calls WaitForSeconds(s) (or
// WaitForFixedUpdate, WaitForEndOfFrame, Yield) yields; an engine task
// resumes it when the wait ends. StartCoroutine(f, ...) runs f as such a
// coroutine; StopCoroutine(co) drops its pending wait.
#include "engine/lua/LuaWaits.h"

#include <string>

#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/lua/LuaBinding.h"
#include "engine/lua/LuaState.h"

namespace skiff {

void LuaWaits::StopAll() {
  auto waiting = std::move(mWaiting);
  mWaiting.clear();
  for (auto& [co, wait] : waiting) wait.task.Stop();
}

uint64_t LuaWaits::Add(lua_State* co, int threadRef) {
  const uint64_t serial = mNextSerial++;
  mWaiting[co] = Wait{threadRef, serial, {}};
  return serial;
}

void LuaWaits::SetTask(lua_State* co, TaskHandle task) {
  if (auto it = mWaiting.find(co); it != mWaiting.end()) it->second.task = task;
}

bool LuaWaits::IsWaiting(lua_State* co, uint64_t serial) const {
  auto it = mWaiting.find(co);
  return it != mWaiting.end() && it->second.serial == serial;
}

int LuaWaits::Take(lua_State* co, TaskHandle* task) {
  auto it = mWaiting.find(co);
  if (it == mWaiting.end()) return LUA_NOREF;
  const int ref = it->second.threadRef;
  if (task) *task = it->second.task;
  mWaiting.erase(it);
  return ref;
}

namespace {

char OWNER_KEY;

enum class WaitKind { Seconds, NextFrame, EndOfFrame, FixedUpdate };

// Resumes `co` with `argc` values on its stack; reports a script error with
// the coroutine's traceback.
void Resume(lua_State* L, lua_State* co, int argc) {
  const int status = lua_resume(co, argc);
  if (status == 0 || status == LUA_YIELD) {
    if (status == 0) lua_settop(co, 0);
    return;
  }
  luaL_traceback(L, co, lua_tostring(co, -1) ? lua_tostring(co, -1) : "script error", 0);
  LuaState::ReportError(lua_tostring(L, -1));
  lua_pop(L, 1);
}

double FixedTimeNow() {
  Engine* e = Engine::Instance();
  return e ? e->time().fixedTime : 0;
}

// True once a fixed step has run after `start`.
std::function<bool()> FixedStepAfter(double start) {
  return [start] { return !Engine::Instance() || Engine::Instance()->time().fixedTime > start; };
}

Task ResumeAfter(std::weak_ptr<LuaStateCore> weak, lua_State* co, uint64_t serial, WaitKind kind, double seconds) {
  if (kind == WaitKind::Seconds) {
    co_await Seconds(seconds);
  } else if (kind == WaitKind::NextFrame) {
    co_await NextFrame();
  } else if (kind == WaitKind::EndOfFrame) {
    co_await EndOfFrame();
  } else {
    co_await WaitUntil(FixedStepAfter(FixedTimeNow()));
  }
  auto core = weak.lock();
  if (!core || !core->L || !core->owner || !core->owner->waits().IsWaiting(co, serial)) co_return;
  lua_State* L = core->L;
  // Keep the thread referenced while it runs; a new wait takes its own.
  const int ref = core->owner->waits().Take(co);
  // A script may have resumed the coroutine past this wait to its end.
  if (lua_status(co) == LUA_YIELD) Resume(L, co, 0);
  if (core->L) luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

int Wait(lua_State* co, WaitKind kind, double seconds) {
  LuaState* state = LuaState::Of(co);
  if (!state || !state->L()) return luaL_error(co, "no waits while the script state closes");
  if (lua_pushthread(co)) {
    lua_pop(co, 1);
    return luaL_error(co, "waits may only be used inside a coroutine (StartCoroutine)");
  }
  lua_State* L = state->L();
  lua_xmove(co, L, 1);
  const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pushlightuserdata(L, &OWNER_KEY);
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* owner = static_cast<Object*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  LuaWaits& waits = state->waits();
  // A coroutine a script resumed past its wait drops that wait.
  TaskHandle old;
  const int oldRef = waits.Take(co, &old);
  if (oldRef != LUA_NOREF) {
    luaL_unref(L, LUA_REGISTRYINDEX, oldRef);
    old.Stop();
  }
  const uint64_t serial = waits.Add(co, ref);
  TaskHandle task = StartTask(owner, ResumeAfter(state->core(), co, serial, kind, seconds));
  waits.SetTask(co, task);
  return lua_yield(co, 0);
}

int WaitForSeconds(lua_State* L) { return Wait(L, WaitKind::Seconds, luaL_checknumber(L, 1)); }
int WaitForFixedUpdate(lua_State* L) { return Wait(L, WaitKind::FixedUpdate, 0); }
int WaitForEndOfFrame(lua_State* L) { return Wait(L, WaitKind::EndOfFrame, 0); }
int Yield(lua_State* L) { return Wait(L, WaitKind::NextFrame, 0); }

int StopCoroutine(lua_State* L) {
  lua_State* co = lua_tothread(L, 1);
  if (!co) return luaL_error(L, "invalid arguments to method: StopCoroutine (a coroutine expected)");
  LuaState* state = LuaState::Of(L);
  TaskHandle task;
  const int ref = state && state->L() ? state->waits().Take(co, &task) : LUA_NOREF;
  if (ref != LUA_NOREF) {
    luaL_unref(state->L(), LUA_REGISTRYINDEX, ref);
    task.Stop();
  }
  return 0;
}

int StartCoroutine(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  const int argc = lua_gettop(L) - 1;
  lua_State* co = lua_newthread(L);
  lua_insert(L, 1);  // the thread stays on this stack while it first runs
  lua_xmove(L, co, argc + 1);
  Resume(L, co, argc);
  lua_settop(L, 1);
  return 1;
}

}  // namespace

void LuaBinding::BindWaits(lua_State* L, Object* taskOwner) {
  lua_pushlightuserdata(L, &OWNER_KEY);
  lua_pushlightuserdata(L, taskOwner);
  lua_rawset(L, LUA_REGISTRYINDEX);
  const luaL_Reg waits[] = {{"WaitForSeconds", &WaitForSeconds},       {"WaitForFixedUpdate", &WaitForFixedUpdate},
                            {"WaitForEndOfFrame", &WaitForEndOfFrame}, {"Yield", &Yield},
                            {"StopCoroutine", &StopCoroutine},         {"StartCoroutine", &StartCoroutine}};
  for (const luaL_Reg& r : waits) {
    lua_pushcfunction(L, r.func);
    lua_setglobal(L, r.name);
  }
}

}  // namespace skiff
