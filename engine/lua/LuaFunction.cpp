#include "engine/lua/LuaFunction.h"

#include "engine/core/Console.h"
#include "engine/lua/LuaBinding.h"
#include "engine/lua/LuaState.h"

namespace skiff {
namespace {

// A typed callback's view of a handle.
class LuaCallable final : public ScriptCallable {
 public:
  explicit LuaCallable(LuaFunction f) : mFunction(std::move(f)) {}
  bool Call(std::span<const ScriptValue> args, ScriptValue* firstResult) override {
    if (!firstResult) return CallWith(args, 0, nullptr);
    return CallWith(args, 1, firstResult);
  }
  bool alive() const override { return mFunction.alive(); }

 private:
  bool CallWith(std::span<const ScriptValue> args, int results, ScriptValue* out);
  LuaFunction mFunction;
};

}  // namespace

LuaFunction::Ref::~Ref() { Release(); }

void LuaFunction::Ref::Release() {
  if (ref == LUA_NOREF) return;
  if (core && core->L) {
    luaL_unref(core->L, LUA_REGISTRYINDEX, ref);
    --core->liveHandles;
    ++core->disposals;
  }
  ref = LUA_NOREF;
}

LuaFunction LuaFunction::FromTop(const std::shared_ptr<LuaStateCore>& core, std::string name) {
  LuaFunction f;
  f.mRef = std::make_shared<Ref>();
  f.mRef->core = core;
  f.mRef->name = std::move(name);
  f.mRef->ref = luaL_ref(core->L, LUA_REGISTRYINDEX);
  ++core->liveHandles;
  return f;
}

const std::string& LuaFunction::name() const {
  static const std::string none;
  return mRef ? mRef->name : none;
}

void LuaFunction::Dispose() {
  if (mRef) mRef->Release();
  mRef.reset();
}

void LuaFunction::Push(lua_State* L) const {
  // Every thread of a state shares its registry.
  if (*this)
    lua_rawgeti(L, LUA_REGISTRYINDEX, mRef->ref);
  else
    lua_pushnil(L);
}

lua_State* LuaFunction::Begin() const {
  if (!*this) return nullptr;
  LuaStateCore& core = *mRef->core;
  lua_State* L = core.L;
  if (!lua_checkstack(L, 32)) return nullptr;
  lua_rawgeti(L, LUA_REGISTRYINDEX, core.tracebackRef);
  lua_rawgeti(L, LUA_REGISTRYINDEX, mRef->ref);
  return L;
}

bool LuaFunction::Finish(lua_State* L, int argc, int results) const {
  LuaStateCore& core = *mRef->core;
  const int handler = lua_gettop(L) - argc - 1;
  ++core.callDepth;
  const int status = lua_pcall(L, argc, results, handler);
  --core.callDepth;
  if (status != 0) {
    LuaState::ReportError(lua_tostring(L, -1) ? lua_tostring(L, -1) : "script error");
    lua_settop(L, handler - 1);
    return false;
  }
  if (results == 0) lua_settop(L, handler - 1);
  return true;
}

void LuaFunction::End(lua_State* L, int results) const { lua_pop(L, results + 1); }

std::shared_ptr<ScriptCallable> LuaFunction::AsCallable() const {
  return std::make_shared<LuaCallable>(*this);
}

bool LuaCallable::CallWith(std::span<const ScriptValue> args, int results, ScriptValue* out) {
  lua_State* L = mFunction.Begin();
  if (!L) return false;
  for (const ScriptValue& v : args) LuaPushScriptValue(L, v);
  if (!mFunction.Finish(L, static_cast<int>(args.size()), results)) return false;
  if (results) {
    *out = LuaToScriptValue(L, -1);
    mFunction.End(L, results);
  }
  return true;
}

void LuaPush(lua_State* L, const LuaFunction& f) { f.Push(L); }

LuaFunction ScriptArg<LuaFunction>::Get(const ScriptStack& s, int i) { return LuaBinding::FunctionArg(s, i); }

void ScriptArg<LuaFunction>::Push(ScriptStack& s, const LuaFunction& f) { LuaBinding::PushFunction(s, f); }

}  // namespace skiff
