#pragma once
// A handle to one script function: a counted reference into the state's
// registry. Copies share the reference; whoever owns the handle disposes it
// exactly once. After the state is gone a handle is inert: calls do nothing.
#include <memory>
#include <string>
#include <utility>

#include <lua.hpp>

#include "engine/core/ScriptArg.h"
#include "engine/lua/LuaPush.h"

namespace skiff {

class LuaState;

// What the state and its handles share: the state dies first, the handles
// see `L` become null.
struct LuaStateCore {
  lua_State* L = nullptr;
  LuaState* owner = nullptr;
  int tracebackRef = LUA_NOREF;
  int callDepth = 0;      // host-initiated calls in progress
  size_t liveHandles = 0;  // references not yet given back
  size_t disposals = 0;    // references given back, for tests
};

class LuaFunction {
 public:
  LuaFunction() = default;
  LuaFunction(std::nullptr_t) {}
  // Takes the function on top of the stack (popped).
  static LuaFunction FromTop(const std::shared_ptr<LuaStateCore>& core, std::string name);

  explicit operator bool() const { return mRef && mRef->ref != LUA_NOREF && alive(); }
  bool operator==(std::nullptr_t) const { return !*this; }
  bool alive() const { return mRef && mRef->core && mRef->core->L; }
  const std::string& name() const;

  // Calls with the host values as arguments; results are dropped. False on
  // a script error (logged with its traceback) or when inert.
  template <class... A>
  bool Call(const A&... args) {
    lua_State* L = Begin();
    if (!L) return false;
    (LuaPush(L, args), ...);
    return Finish(L, static_cast<int>(sizeof...(A)), 0);
  }
  // The same, returning the first result as R (R{} on failure).
  template <class R, class... A>
  R Invoke(const A&... args) {
    lua_State* L = Begin();
    if (!L) return R{};
    (LuaPush(L, args), ...);
    if (!Finish(L, static_cast<int>(sizeof...(A)), 1)) return R{};
    R out = LuaGet<R>(L, -1);
    End(L, 1);
    return out;
  }
  // Gives the reference back; this handle and its copies become null.
  void Dispose();

  // The host-facing callable over this function (typed callbacks).
  std::shared_ptr<ScriptCallable> AsCallable() const;
  // Pushes the function (nil when inert).
  void Push(lua_State* L) const;

  // The steps of a call, for the binding: Begin pushes the error handler
  // and the function (null when inert); Finish calls, logging a failure and
  // restoring the stack; on success with results, End pops them.
  lua_State* Begin() const;
  bool Finish(lua_State* L, int argc, int results) const;
  void End(lua_State* L, int results) const;

 private:
  struct Ref {
    std::shared_ptr<LuaStateCore> core;
    int ref = LUA_NOREF;
    std::string name;
    ~Ref();
    void Release();
  };

  std::shared_ptr<Ref> mRef;
};

// Script functions stored into LuaFunction fields; fields of this type are
// owned by their component.
template <>
struct ScriptArg<LuaFunction> : ScriptArgSupported {
  static bool Fits(const ScriptStack& s, int i) {
    const ScriptType t = s.TypeAt(i);
    return t == ScriptType::Function || t == ScriptType::Nil;
  }
  static LuaFunction Get(const ScriptStack& s, int i);
  static void Push(ScriptStack& s, const LuaFunction& f);
  static std::string Name() { return "function"; }
};

template <>
struct FieldValue<LuaFunction> {
  // Script handles are never part of a template.
  static nlohmann::json Write(const LuaFunction&, const SerializeContext&) { return nullptr; }
  static bool Read(const nlohmann::json& j, LuaFunction& out, const ResolveContext&) {
    out = nullptr;
    return j.is_null();
  }
};

}  // namespace skiff
