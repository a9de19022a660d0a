/*
 * Turns a function on a Lua stack into a registry reference that the host can keep, call, compare
 * and give back. FromTop makes the one Ref that a handle and its copies share; Dispose or the end
 * of the last copy frees the slot, whichever comes first. LuaCallable puts a handle behind the
 * ScriptCallable interface and calls it in the fixed order Prepare, push the arguments, Run. A
 * null L in the shared core tells handles that the state is gone.
 */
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
  bool SameFunction(const ScriptCallable& other) const override {
    // A callable of another kind fails the cast and counts as a different function.
    const auto* o = dynamic_cast<const LuaCallable*>(&other);
    return o && mFunction.SameFunction(o->mFunction);
  }

 private:
  bool CallWith(std::span<const ScriptValue> args, int results, ScriptValue* out);
  LuaFunction mFunction;
};

}  // namespace

LuaFunction::Ref::~Ref() { Release(); }

void LuaFunction::Ref::Release() {
  if (ref == LUA_NOREF) return;
  // Once the state is gone there is no registry to give the slot back to, so the counters stay as
  // they are and just the number is cleared.
  if (core && core->L) {
    luaL_unref(core->L, LUA_REGISTRYINDEX, ref);
    --core->liveHandles;
    ++core->disposals;
  }
  ref = LUA_NOREF;
}

LuaFunction LuaFunction::FromTop(const std::shared_ptr<LuaStateCore>& core, std::string name, lua_State* from) {
  // The reference lives in the main thread's registry, whatever the
  // coroutine the value came from.
  if (from && from != core->L) lua_xmove(from, core->L, 1);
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

void LuaFunction::Failed(lua_State* L) {
  // lua_pcall has replaced the function and its arguments with one error value, so two slots
  // remain above the caller's: the handler and the error. A value with no string form gets the
  // fixed text.
  LuaState::ReportError(lua_tostring(L, -1) ? lua_tostring(L, -1) : "script error");
  lua_pop(L, 2);
}

bool LuaFunction::SameFunction(const LuaFunction& other) const {
  if (!*this || !other || mRef->core != other.mRef->core) return false;
  if (mRef == other.mRef) return true;
  lua_State* L = mRef->core->L;
  // Referencing one function twice yields two different slot numbers, so the functions themselves
  // have to be compared.
  lua_rawgeti(L, LUA_REGISTRYINDEX, mRef->ref);
  lua_rawgeti(L, LUA_REGISTRYINDEX, other.mRef->ref);
  const bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return same;
}

std::shared_ptr<ScriptCallable> LuaFunction::AsCallable() const { return std::make_shared<LuaCallable>(*this); }

bool LuaCallable::CallWith(std::span<const ScriptValue> args, int results, ScriptValue* out) {
  const int argc = static_cast<int>(args.size());
  lua_State* L = mFunction.Prepare(argc);
  if (!L) return false;
  for (const ScriptValue& v : args) LuaPushScriptValue(L, v);
  if (!mFunction.Run(L, argc, results)) return false;
  // Run leaves the handler and the result on the stack; the result must be read before both are
  // popped.
  if (results) {
    *out = LuaToScriptValue(L, -1);
    lua_pop(L, 2);
  }
  return true;
}

void LuaPush(lua_State* L, const LuaFunction& f) { f.Push(L); }

LuaFunction ScriptArg<LuaFunction>::Get(const ScriptStack& s, int i) { return LuaBinding::FunctionArg(s, i); }

void ScriptArg<LuaFunction>::Push(ScriptStack& s, const LuaFunction& f) { LuaBinding::PushFunction(s, f); }

}  // namespace skiff
