#pragma once
// A counted reference to any script value (a table, number, string, host
// object...), kept by the host and handed back unchanged: a component's
// opaque `data`. Copies share the reference; the last copy gives it back.
// nil holds no reference. After the state is gone it pushes nil.
#include <memory>

#include <lua.hpp>

#include "engine/core/ScriptArg.h"
#include "engine/lua/LuaFunction.h"

namespace skiff {

class LuaRef {
 public:
  LuaRef() = default;
  LuaRef(std::nullptr_t) {}
  // Takes the value on top of the stack of `from` (popped): the state's
  // main thread or one of its coroutines.
  static LuaRef FromTop(const std::shared_ptr<LuaStateCore>& core, lua_State* from = nullptr);

  // Whether it holds a value other than nil in a live state.
  bool isSet() const { return mRef && mRef->core && mRef->core->L; }
  explicit operator bool() const { return isSet(); }
  // Pushes the value (nil when empty, the state is gone or L is another
  // state).
  void Push(lua_State* L) const;
  void Reset() { mRef.reset(); }
  // Whether both name the same reference (not whether the values are equal).
  bool SameAs(const LuaRef& o) const { return mRef == o.mRef; }

 private:
  struct Ref {
    std::shared_ptr<LuaStateCore> core;
    int ref = LUA_NOREF;
    ~Ref();
  };
  std::shared_ptr<Ref> mRef;
};

void LuaPush(lua_State* L, const LuaRef& v);

// Any script value fits, nil included.
template <>
struct ScriptArg<LuaRef> : ScriptArgSupported {
  static bool Fits(const ScriptStack& s, int i) { return s.TypeAt(i) != ScriptType::None; }
  static LuaRef Get(const ScriptStack& s, int i);
  static void Push(ScriptStack& s, const LuaRef& v);
  static std::string Name() { return "any"; }
};

template <>
struct FieldValue<LuaRef> {
  // Script values are never part of a template.
  static nlohmann::json Write(const LuaRef&, const SerializeContext&) { return nullptr; }
  static bool Read(const nlohmann::json& j, LuaRef& out, const ResolveContext&) {
    out = nullptr;
    return j.is_null();
  }
};

}  // namespace skiff
