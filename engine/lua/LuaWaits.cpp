// Script-side waits. A coroutine that calls WaitForSeconds(s) (or
// WaitForFixedUpdate, WaitForEndOfFrame, Yield) yields; an engine task
// resumes it when the wait ends. StartCoroutine(f, ...) runs f as such a
// coroutine; StopCoroutine(co) drops its pending wait.
#include <string>
#include <unordered_map>

#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/lua/LuaBinding.h"
#include "engine/lua/LuaState.h"
#include "engine/task/Task.h"

namespace skiff {
namespace {

char OWNER_KEY;

enum class WaitKind { Seconds, NextFrame, EndOfFrame, FixedUpdate };

struct Pending {
  std::weak_ptr<LuaStateCore> core;
  int threadRef = LUA_NOREF;
  TaskHandle task;
};

// Waiting coroutines by thread; main thread only.
std::unordered_map<lua_State*, Pending>& Waiting() {
  static auto* waiting = new std::unordered_map<lua_State*, Pending>;
  return *waiting;
}

void Release(lua_State* co) {
  auto it = Waiting().find(co);
  if (it == Waiting().end()) return;
  if (auto core = it->second.core.lock(); core && core->L) luaL_unref(core->L, LUA_REGISTRYINDEX, it->second.threadRef);
  Waiting().erase(it);
}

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

Task ResumeAfter(std::weak_ptr<LuaStateCore> weak, lua_State* co, WaitKind kind, double seconds) {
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
  auto it = Waiting().find(co);
  if (!core || !core->L || it == Waiting().end()) co_return;
  lua_State* L = core->L;
  // Keep the thread referenced while it runs; a new wait takes its own.
  const int ref = it->second.threadRef;
  Waiting().erase(it);
  Resume(L, co, 0);
  luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

int Wait(lua_State* co, WaitKind kind, double seconds) {
  LuaState* state = LuaState::Of(co);
  if (!state || lua_pushthread(co)) {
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
  Release(co);
  Waiting()[co] = Pending{state->core(), ref, {}};
  TaskHandle task = StartTask(owner, ResumeAfter(state->core(), co, kind, seconds));
  if (auto it = Waiting().find(co); it != Waiting().end()) it->second.task = task;
  return lua_yield(co, 0);
}

int WaitForSeconds(lua_State* L) { return Wait(L, WaitKind::Seconds, luaL_checknumber(L, 1)); }
int WaitForFixedUpdate(lua_State* L) { return Wait(L, WaitKind::FixedUpdate, 0); }
int WaitForEndOfFrame(lua_State* L) { return Wait(L, WaitKind::EndOfFrame, 0); }
int Yield(lua_State* L) { return Wait(L, WaitKind::NextFrame, 0); }

int StopCoroutine(lua_State* L) {
  lua_State* co = lua_tothread(L, 1);
  if (!co) return luaL_error(L, "invalid arguments to method: StopCoroutine (a coroutine expected)");
  auto it = Waiting().find(co);
  if (it != Waiting().end()) {
    TaskHandle task = it->second.task;
    Release(co);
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

void LuaBinding::Forget(lua_State* L) {
  // Waits of this state's coroutines end with it.
  for (auto it = Waiting().begin(); it != Waiting().end();) {
    auto core = it->second.core.lock();
    if (!core || core->L == L) {
      it->second.task.Stop();
      it = Waiting().erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace skiff
