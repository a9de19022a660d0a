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

// Resumes `co` with `argc` values on its stack, as one more host-to-script
// call; reports a script error with the coroutine's traceback.
void Resume(lua_State* L, lua_State* co, int argc, LuaStateCore* core) {
  ++core->callDepth;
  const int status = lua_resume(co, argc);
  --core->callDepth;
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
  if (lua_status(co) == LUA_YIELD) Resume(L, co, 0, core.get());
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

LuaStateCore* CoreOf(lua_State* L) {
  LuaState* state = LuaState::Of(L);
  return state ? state->core().get() : nullptr;
}

int DepthExceeded(lua_State* L) { return luaL_error(L, "host call depth exceeded"); }

int StartCoroutine(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  LuaStateCore* core = CoreOf(L);
  if (!core || !core->L) return luaL_error(L, "no coroutines while the script state closes");
  if (core->callDepth >= LuaStateCore::MAX_CALL_DEPTH) return DepthExceeded(L);
  const int argc = lua_gettop(L) - 1;
  lua_State* co = lua_newthread(L);
  lua_insert(L, 1);  // the thread stays on this stack while it first runs
  lua_xmove(L, co, argc + 1);
  Resume(L, co, argc, core);
  lua_settop(L, 1);
  return 1;
}

// A coroutine the script resumes itself leaves the wait it was suspended
// at: that wait's task must not resume it again.
void LeaveWait(LuaStateCore* core, lua_State* co) {
  if (!core->L || !core->owner) return;
  TaskHandle task;
  const int ref = core->owner->waits().Take(co, &task);
  if (ref == LUA_NOREF) return;
  luaL_unref(core->L, LUA_REGISTRYINDEX, ref);
  task.Stop();
}

// coroutine.resume over the library's (upvalue 1), counted as a nested
// call: each resume nests on the C stack.
int ResumeByHand(lua_State* L) {
  lua_State* co = lua_tothread(L, 1);
  if (!co) return luaL_typerror(L, 1, "coroutine");
  LuaStateCore* core = CoreOf(L);
  if (!core) return luaL_error(L, "no coroutines while the script state closes");
  if (core->callDepth >= LuaStateCore::MAX_CALL_DEPTH) return DepthExceeded(L);
  LeaveWait(core, co);
  const int argc = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  ++core->callDepth;
  lua_call(L, argc, LUA_MULTRET);  // raises only for memory
  --core->callDepth;
  return lua_gettop(L);
}

// The function coroutine.wrap returns: upvalue 1 the coroutine, 2 our
// resume. Errors carry on with the caller's position, as the library's do.
int WrappedResume(lua_State* L) {
  const int argc = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(2));
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_insert(L, 1);
  lua_call(L, argc + 1, LUA_MULTRET);
  if (lua_toboolean(L, 1)) return lua_gettop(L) - 1;
  lua_settop(L, 2);
  if (lua_isstring(L, 2)) {
    luaL_where(L, 1);
    lua_insert(L, 2);
    lua_concat(L, 2);
  }
  return lua_error(L);
}

// coroutine.wrap over our resume; upvalue 1 our resume.
int Wrap(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  lua_State* co = lua_newthread(L);
  lua_pushvalue(L, 1);
  lua_xmove(L, co, 1);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushcclosure(L, &WrappedResume, 2);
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
  lua_getglobal(L, "coroutine");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_getfield(L, -1, "resume");
  lua_pushcclosure(L, &ResumeByHand, 1);
  lua_pushvalue(L, -1);
  lua_setfield(L, -3, "resume");
  lua_pushcclosure(L, &Wrap, 1);
  lua_setfield(L, -2, "wrap");
  lua_pop(L, 1);
}

}  // namespace skiff
