#include "engine/lua/LuaRef.h"

#include "engine/lua/LuaBinding.h"
#include "engine/lua/LuaState.h"

namespace skiff {

LuaRef::Ref::~Ref() {
  if (ref == LUA_NOREF || ref == LUA_REFNIL || !core || !core->L) return;
  luaL_unref(core->L, LUA_REGISTRYINDEX, ref);
  --core->liveHandles;
  ++core->disposals;
}

LuaRef LuaRef::FromTop(const std::shared_ptr<LuaStateCore>& core, lua_State* from) {
  // The reference lives in the main thread's registry, whatever the
  // coroutine the value came from.
  if (from && from != core->L) lua_xmove(from, core->L, 1);
  LuaRef v;
  if (lua_isnil(core->L, -1)) {
    lua_pop(core->L, 1);
    return v;
  }
  v.mRef = std::make_shared<Ref>();
  v.mRef->core = core;
  v.mRef->ref = luaL_ref(core->L, LUA_REGISTRYINDEX);
  ++core->liveHandles;
  return v;
}

void LuaRef::Push(lua_State* L) const {
  // Every thread of a state shares its registry; another state's registry
  // holds something else under the same number.
  if (isSet() && LuaState::Of(L) == mRef->core->owner)
    lua_rawgeti(L, LUA_REGISTRYINDEX, mRef->ref);
  else
    lua_pushnil(L);
}

void LuaPush(lua_State* L, const LuaRef& v) { v.Push(L); }

LuaRef ScriptArg<LuaRef>::Get(const ScriptStack& s, int i) {
  const auto& stack = static_cast<const LuaStack&>(s);
  lua_State* L = stack.state();
  LuaState* state = LuaState::Of(L);
  if (!state) return {};
  lua_pushvalue(L, stack.Abs(i));
  return LuaRef::FromTop(state->core(), L);
}

void ScriptArg<LuaRef>::Push(ScriptStack& s, const LuaRef& v) { v.Push(static_cast<LuaStack&>(s).state()); }

}  // namespace skiff
