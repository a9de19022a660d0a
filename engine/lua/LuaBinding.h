#pragma once
// The registered types inside a Lua state: every class as a global table,
// host objects as userdata over an object handle, value types, enums; and
// ScriptStack over the Lua stack for the members' glue.
#include <lua.hpp>

#include "engine/core/Script.h"
#include "engine/core/TypeInfo.h"
#include "engine/lua/LuaFunction.h"

namespace skiff {

// Arguments first..top of the current call, as member glue reads them.
class LuaStack final : public ScriptStack {
 public:
  LuaStack(lua_State* L, int first) : mL(L), mFirst(first), mCount(lua_gettop(L) - first + 1) {}
  LuaStack(lua_State* L, int first, int count) : mL(L), mFirst(first), mCount(count) {}

  int Count() const override { return mCount; }
  ScriptType TypeAt(int i) const override;
  bool IsInteger(int i) const override;
  double NumberAt(int i) const override { return lua_tonumber(mL, Abs(i)); }
  bool BooleanAt(int i) const override { return lua_toboolean(mL, Abs(i)) != 0; }
  std::string_view StringAt(int i) const override;
  Object* ObjectAt(int i) const override;
  const void* ValueAt(int i) const override;
  const TypeInfo* ClassAt(int i) const override;
  std::shared_ptr<ScriptCallable> FunctionAt(int i) const override;
  int LengthAt(int i) const override;
  void ForEachElement(int i, const std::function<void(ScriptStack& element)>& visit) const override;

  void PushNil() override { lua_pushnil(mL); }
  void PushBoolean(bool v) override { lua_pushboolean(mL, v); }
  void PushNumber(double v) override { lua_pushnumber(mL, v); }
  void PushString(std::string_view v) override { lua_pushlstring(mL, v.data(), v.size()); }
  void PushObject(Object* v) override;
  void PushValue(ScriptType kind, const void* payload) override;
  void PushScriptValue(const ScriptValue& v) override;
  void PushClass(const TypeInfo* type) override;
  void PushArray(size_t n, const std::function<void(size_t)>& pushEach) override;

  lua_State* state() const { return mL; }
  int Abs(int i) const { return mFirst + i - 1; }

 private:
  lua_State* mL;
  int mFirst;
  int mCount;
};

namespace LuaBinding {
// Registers every type of the registry, the value types and the waits.
void Bind(lua_State* L, Object* taskOwner);
// The script function at i as a handle owned by the caller.
LuaFunction FunctionArg(const ScriptStack& s, int i);
void PushFunction(ScriptStack& s, const LuaFunction& f);
// A new userdata of `kind` with `size` bytes of payload, tagged as the
// binding's; returns the payload (the caller sets the metatable).
void* NewUserdata(lua_State* L, ScriptType kind, size_t size);
// Kind of a userdata made by the binding (Object or a value type), by its
// tag, else Other.
ScriptType KindOf(lua_State* L, int index);
// The payload of the binding's userdata of that kind at `index`, else null.
void* Payload(lua_State* L, int index, ScriptType kind);

// Value types (LuaValues.cpp).
void BindValueTypes(lua_State* L);
// Script-side waits on the engine's tasks (LuaWaits.cpp).
void BindWaits(lua_State* L, Object* taskOwner);
}  // namespace LuaBinding

}  // namespace skiff
