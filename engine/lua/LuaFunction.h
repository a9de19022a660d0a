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
  // Nested host-to-script calls allowed; a deeper one is refused and the
  // script that asked the host for it gets "host call depth exceeded".
  static constexpr int MAX_CALL_DEPTH = 200;

  lua_State* L = nullptr;
  LuaState* owner = nullptr;
  int tracebackRef = LUA_NOREF;
  int callDepth = 0;           // host-initiated calls in progress
  bool depthExceeded = false;  // a call was refused; the binding raises it
  size_t liveHandles = 0;      // references not yet given back
  size_t disposals = 0;        // references given back, for tests
};

class LuaFunction {
 public:
  LuaFunction() = default;
  LuaFunction(std::nullptr_t) {}
  // Takes the function on top of the stack of `from` (popped): the state's
  // main thread or one of its coroutines.
  static LuaFunction FromTop(const std::shared_ptr<LuaStateCore>& core, std::string name, lua_State* from = nullptr);

  explicit operator bool() const { return mRef && mRef->ref != LUA_NOREF && alive(); }
  bool operator==(std::nullptr_t) const { return !*this; }
  bool alive() const { return mRef && mRef->core && mRef->core->L; }
  const std::string& name() const;

  // Calls with the host values as arguments; results are dropped. False on
  // a script error (logged with its traceback) or when inert.
  template <class... A>
  bool Call(const A&... args) {
    constexpr int argc = static_cast<int>(sizeof...(A));
    lua_State* L = Prepare(argc);
    if (!L) return false;
    (LuaPush(L, args), ...);
    return Run(L, argc, 0);
  }
  // The same, returning the first result as R (R{} on failure).
  template <class R, class... A>
  R Invoke(const A&... args) {
    constexpr int argc = static_cast<int>(sizeof...(A));
    lua_State* L = Prepare(argc);
    if (!L) return R{};
    (LuaPush(L, args), ...);
    if (!Run(L, argc, 1)) return R{};
    R out = LuaGet<R>(L, -1);
    lua_pop(L, 2);  // the result and the error handler
    return out;
  }
  // Gives the reference back; this handle and its copies become null.
  void Dispose();

  // The host-facing callable over this function (typed callbacks).
  std::shared_ptr<ScriptCallable> AsCallable() const;
  // Whether both handles refer to the same function of the same state.
  bool SameFunction(const LuaFunction& other) const;
  // Pushes the function (nil when inert).
  void Push(lua_State* L) const;

  // The steps of a call, kept inline for speed. Prepare pushes the error
  // handler and the function (null when inert); Run calls, and on failure
  // logs and restores the stack; on success with a result, the result and
  // the handler stay for the caller to pop.
  lua_State* Prepare(int argc) const {
    Ref* r = mRef.get();
    if (!r || r->ref == LUA_NOREF) return nullptr;
    LuaStateCore* core = r->core.get();
    lua_State* L = core->L;
    if (!L) return nullptr;
    if (core->callDepth >= LuaStateCore::MAX_CALL_DEPTH) {
      core->depthExceeded = true;
      return nullptr;
    }
    // Calls from outside any script start with LUA_MINSTACK free slots.
    if ((core->callDepth > 0 || argc > 16) && !lua_checkstack(L, argc + 8)) return nullptr;
    lua_rawgeti(L, LUA_REGISTRYINDEX, core->tracebackRef);
    lua_rawgeti(L, LUA_REGISTRYINDEX, r->ref);
    return L;
  }
  bool Run(lua_State* L, int argc, int results) const {
    LuaStateCore* core = mRef->core.get();
    ++core->callDepth;
    const int status = lua_pcall(L, argc, results, -(argc + 2));
    // A refusal no script took back ends with the outermost call.
    if (--core->callDepth == 0) core->depthExceeded = false;
    if (status != 0) {
      Failed(L);
      return false;
    }
    if (results == 0) lua_pop(L, 1);
    return true;
  }

 private:
  struct Ref {
    std::shared_ptr<LuaStateCore> core;
    int ref = LUA_NOREF;
    std::string name;
    ~Ref();
    void Release();
  };
  // Logs the error on top of the stack and pops it with the handler.
  static void Failed(lua_State* L);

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
