#include "engine/lua/LuaBinding.h"

#include <cstdio>
#include <cstring>
#include <exception>

#include "engine/core/Console.h"
#include "engine/core/TypeRegistry.h"
#include "engine/lua/LuaState.h"

// Lua errors jump over C frames: every function here that raises does so
// only after its C++ objects are gone, with the message in a plain buffer.
namespace skiff {
namespace {

// The first array slot of every binding metatable holds one of these
// addresses, naming its kind; nothing outside the binding can forge them.
char KIND_TAGS[32];
char CACHE_KEY;          // instance id -> userdata, weak values
char CLASSES_KEY;        // TypeInfo* -> metatable of its objects
char INDEX_FACTORY_KEY;  // makes each class's __index (a Lua function)
char EQ_KEY;             // the one __eq of every object metatable (Lua compares
                         // objects only when both share the same metamethod)

struct HostRef {
  uint32_t slot;
  uint32_t generation;
  int id;
  const TypeInfo* type;
};

using Message = char[320];

Object* Resolve(const HostRef* r) { return r->slot ? Object::Resolve(r->slot, r->generation) : nullptr; }

const char* ClassName(const TypeInfo* t) { return t ? t->name.c_str() : "Object"; }

int FailWith(lua_State* L, const char* message) {
  lua_pushstring(L, message);
  return lua_error(L);
}

// ---- members -----------------------------------------------------------

// Runs the first overload whose arguments fit; args start at `first`.
// Numbers in, a number or nothing out, one overload: read the numbers here
// and skip the general argument stack. -1 when the arguments do not fit
// (the general path then reports them), else the number of results.
int CallNumeric(lua_State* L, const ScriptMethod* m, Object* self, int first) {
  const ScriptOverload& o = m->overloads[0];
  if (lua_gettop(L) - first + 1 != o.arity) return -1;
  double args[8];
  for (int i = 0; i < o.arity; ++i) {
    const int at = first + i;
    if (lua_type(L, at) != LUA_TNUMBER) return -1;
    args[i] = lua_tonumber(L, at);
    if (((o.integerMask >> i) & 1) && args[i] != static_cast<double>(static_cast<long long>(args[i]))) return -1;
  }
  static thread_local Message error;
  bool failed = false;
  double r = 0;
  try {
    r = o.numeric(o, self, args);
  } catch (const std::exception& e) {
    std::snprintf(error, sizeof error, "%s.%s: %s", ClassName(m->owner), m->name.c_str(), e.what());
    failed = true;
  }
  if (failed) return FailWith(L, error);
  if (!o.returnsNumber) return 0;
  lua_pushnumber(L, r);
  return 1;
}

int Dispatch(lua_State* L, const ScriptMethod* m, const TypeInfo* owner, Object* self, int first) {
  Message error;
  error[0] = 0;
  int results = 0;

  {
    LuaStack args(L, first);
    bool called = false;
    try {
      for (const ScriptOverload& o : m->overloads) {
        if (!o.fits(args)) continue;
        results = o.call(self, args);
        called = true;
        break;
      }
      if (!called)
        std::snprintf(error, sizeof error, "invalid arguments to method: %s.%s", ClassName(owner), m->name.c_str());
    } catch (const std::exception& e) {
      std::snprintf(error, sizeof error, "%s.%s: %s", ClassName(owner), m->name.c_str(), e.what());
    }
  }
  if (error[0]) return FailWith(L, error);
  return results;
}

int CallMethod(lua_State* L) {
  const auto* m = static_cast<const ScriptMethod*>(lua_touserdata(L, lua_upvalueindex(1)));
  const TypeInfo* owner = m->owner;
  Message error;
  error[0] = 0;
  Object* self = nullptr;
  if (LuaBinding::KindOf(L, 1) != ScriptType::Object) {
    std::snprintf(error, sizeof error, "invalid arguments to method: %s.%s (call it with ':')", ClassName(owner),
                  m->name.c_str());
  } else {
    const auto* r = static_cast<const HostRef*>(lua_touserdata(L, 1));
    self = Resolve(r);
    if (!self)
      std::snprintf(error, sizeof error, "%s.%s: the %s was destroyed", ClassName(r->type), m->name.c_str(),
                    ClassName(r->type));
    else if (!self->GetTypeInfo() || !self->GetTypeInfo()->IsA(owner))
      std::snprintf(error, sizeof error, "invalid arguments to method: %s.%s", ClassName(owner), m->name.c_str());
  }
  if (error[0]) return FailWith(L, error);
  if (m->overloads.size() == 1 && m->overloads[0].numeric) {
    const int results = CallNumeric(L, m, self, 2);
    if (results >= 0) return results;
  }
  return Dispatch(L, m, owner, self, 2);
}

int CallStatic(lua_State* L) {
  const auto* m = static_cast<const ScriptMethod*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (m->overloads.size() == 1 && m->overloads[0].numeric) {
    const int results = CallNumeric(L, m, nullptr, 1);
    if (results >= 0) return results;
  }
  return Dispatch(L, m, m->owner, nullptr, 1);
}

// Reads property `p` of `self` onto the stack.
int GetProperty(lua_State* L, const ScriptProperty* p, const TypeInfo* owner, Object* self) {
  Message error;
  error[0] = 0;
  {
    LuaStack out(L, 1, 0);  // results only: pushes go on top
    if (!p->get) {
      std::snprintf(error, sizeof error, "%s.%s: write-only", ClassName(owner), p->name.c_str());
    } else {
      try {
        p->get(self, out);
      } catch (const std::exception& e) {
        std::snprintf(error, sizeof error, "%s.%s: %s", ClassName(owner), p->name.c_str(), e.what());
      }
    }
  }
  if (error[0]) return FailWith(L, error);
  return 1;
}

// Sets property `p` of `self` from the value at `index`.
int SetProperty(lua_State* L, const ScriptProperty* p, const TypeInfo* owner, Object* self, int index) {
  Message error;
  error[0] = 0;
  {
    LuaStack in(L, index, 1);
    if (!p->set) {
      std::snprintf(error, sizeof error, "%s.%s: read-only", ClassName(owner), p->name.c_str());
    } else {
      try {
        if (!p->set(self, in, 1))
          std::snprintf(error, sizeof error, "invalid value for %s.%s: %s expected, got %s", ClassName(owner),
                        p->name.c_str(), p->typeName ? p->typeName().c_str() : "?", luaL_typename(L, index));
      } catch (const std::exception& e) {
        std::snprintf(error, sizeof error, "%s.%s: %s", ClassName(owner), p->name.c_str(), e.what());
      }
    }
  }
  if (error[0]) return FailWith(L, error);
  return 0;
}

// __index of host objects: upvalue 1 the merged member table.
int ObjectIndex(lua_State* L) {
  const auto* r = static_cast<const HostRef*>(lua_touserdata(L, 1));
  Object* self = Resolve(r);
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  const int kind = lua_type(L, -1);
  Message error;
  error[0] = 0;
  if (!self) {
    std::snprintf(error, sizeof error, "%s.%s: the %s was destroyed", ClassName(r->type),
                  lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "?", ClassName(r->type));
  } else if (kind == LUA_TFUNCTION) {
    return 1;
  } else if (kind == LUA_TLIGHTUSERDATA) {
    const auto* p = static_cast<const ScriptProperty*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return GetProperty(L, p, r->type, self);
  } else {
    std::snprintf(error, sizeof error, "%s.%s: no such member", ClassName(r->type),
                  lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : luaL_typename(L, 2));
  }
  return FailWith(L, error);
}

// The getter of one property: upvalue 1 the ScriptProperty.
int PropertyGetter(lua_State* L) {
  const auto* p = static_cast<const ScriptProperty*>(lua_touserdata(L, lua_upvalueindex(1)));
  const auto* r = static_cast<const HostRef*>(lua_touserdata(L, 1));
  Object* self = Resolve(r);
  if (!self) {
    Message error;
    std::snprintf(error, sizeof error, "%s.%s: the %s was destroyed", ClassName(r->type), p->name.c_str(),
                  ClassName(r->type));
    return FailWith(L, error);
  }
  return GetProperty(L, p, r->type, self);
}

// __index of host objects is a Lua function, so the trace compiler sees
// through member lookups: methods come from one table, properties through
// their getters, everything else (and errors) from ObjectIndex.
const char INDEX_FACTORY[] = R"(
local methods, getters, fallback = ...
return function(self, key)
  local g = getters[key]
  if g ~= nil then return g(self) end
  local m = methods[key]
  if m ~= nil then return m end
  return fallback(self, key)
end)";

int ObjectNewIndex(lua_State* L) {
  const auto* r = static_cast<const HostRef*>(lua_touserdata(L, 1));
  Object* self = Resolve(r);
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  Message error;
  error[0] = 0;
  const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : luaL_typename(L, 2);
  if (!self) {
    std::snprintf(error, sizeof error, "%s.%s: the %s was destroyed", ClassName(r->type), key, ClassName(r->type));
  } else if (lua_type(L, -1) == LUA_TLIGHTUSERDATA) {
    const auto* p = static_cast<const ScriptProperty*>(lua_touserdata(L, -1));
    return SetProperty(L, p, r->type, self, 3);
  } else {
    std::snprintf(error, sizeof error, "%s.%s: no such field or property to set", ClassName(r->type), key);
  }
  return FailWith(L, error);
}

// A destroyed object equals null and every other destroyed object.
int ObjectEq(lua_State* L) {
  if (LuaBinding::KindOf(L, 1) != ScriptType::Object || LuaBinding::KindOf(L, 2) != ScriptType::Object) {
    lua_pushboolean(L, 0);
    return 1;
  }
  const auto* a = static_cast<const HostRef*>(lua_touserdata(L, 1));
  const auto* b = static_cast<const HostRef*>(lua_touserdata(L, 2));
  Object* oa = Resolve(a);
  Object* ob = Resolve(b);
  lua_pushboolean(L, oa == ob);
  return 1;
}

int ObjectToString(lua_State* L) {
  const auto* r = static_cast<const HostRef*>(lua_touserdata(L, 1));
  Object* o = Resolve(r);
  if (!o)
    lua_pushliteral(L, "null");
  else
    lua_pushfstring(L, "%s (%s)", o->name().c_str(), ClassName(o->GetTypeInfo()));
  return 1;
}

// __index/__newindex of class tables: upvalue 1 the static member table.
int ClassIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  if (lua_type(L, -1) != LUA_TLIGHTUSERDATA) return 1;  // a static function or nil
  const auto* p = static_cast<const ScriptProperty*>(lua_touserdata(L, -1));
  const auto* owner = static_cast<const TypeInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
  lua_pop(L, 1);
  return GetProperty(L, p, owner, nullptr);
}

int ClassNewIndex(lua_State* L) {
  const auto* owner = static_cast<const TypeInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  if (lua_type(L, -1) == LUA_TLIGHTUSERDATA) {
    const auto* p = static_cast<const ScriptProperty*>(lua_touserdata(L, -1));
    return SetProperty(L, p, owner, nullptr, 3);
  }
  Message error;
  std::snprintf(error, sizeof error, "%s.%s: no such static field or property to set", ClassName(owner),
                lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : luaL_typename(L, 2));
  return FailWith(L, error);
}

// print(...) and ReportError(message) write to the console.
int Print(lua_State* L) {
  const int n = lua_gettop(L);
  lua_getglobal(L, "tostring");
  const int tostring = lua_gettop(L);
  for (int i = 1; i <= n; ++i) {
    if (i > 1) lua_pushliteral(L, "\t");
    lua_pushvalue(L, tostring);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
  }
  lua_concat(L, n > 0 ? 2 * n - 1 : 0);
  Console::Log(lua_tostring(L, -1) ? lua_tostring(L, -1) : "");
  return 0;
}

int ReportError(lua_State* L) {
  Console::Error(luaL_checkstring(L, 1));
  return 0;
}

// Whether an object is nil or destroyed.
int IsNull(lua_State* L) {
  bool null = lua_isnoneornil(L, 1);
  if (!null && LuaBinding::KindOf(L, 1) == ScriptType::Object)
    null = Resolve(static_cast<const HostRef*>(lua_touserdata(L, 1))) == nullptr;
  lua_pushboolean(L, null);
  return 1;
}

// ---- registration ------------------------------------------------------

void PushClassesTable(lua_State* L) {
  lua_pushlightuserdata(L, &CLASSES_KEY);
  lua_rawget(L, LUA_REGISTRYINDEX);
}

// The global table of a type, created when missing.
void PushGlobalTable(lua_State* L, const std::string& name) {
  lua_getglobal(L, name.c_str());
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushvalue(L, -1);
  lua_setglobal(L, name.c_str());
}

void AddMembers(lua_State* L, int table, const TypeInfo* t, bool statics) {
  for (const ScriptProperty& p : t->properties) {
    if (p.isStatic != statics) continue;
    lua_pushstring(L, p.name.c_str());
    lua_pushlightuserdata(L, const_cast<ScriptProperty*>(&p));
    lua_rawset(L, table);
  }
  for (const ScriptMethod& m : t->methods) {
    if (m.isStatic != statics) continue;
    lua_pushstring(L, m.name.c_str());
    lua_pushlightuserdata(L, const_cast<ScriptMethod*>(&m));
    lua_pushcclosure(L, statics ? &CallStatic : &CallMethod, 1);
    lua_rawset(L, table);
  }
}

void BindEnum(lua_State* L, const TypeInfo* t) {
  PushGlobalTable(L, t->name);
  for (const auto& [name, value] : t->enumValues) {
    lua_pushnumber(L, static_cast<lua_Number>(value));
    lua_setfield(L, -2, name.c_str());
  }
  lua_pushlightuserdata(L, const_cast<TypeInfo*>(t));
  lua_setfield(L, -2, "__skifftype");
  lua_pop(L, 1);
}

// The class table: static members through a metatable, the type tag for
// type arguments.
void BindClassTable(lua_State* L, const TypeInfo* t) {
  PushGlobalTable(L, t->name);
  const int table = lua_gettop(L);
  lua_pushlightuserdata(L, const_cast<TypeInfo*>(t));
  lua_setfield(L, table, "__skifftype");
  lua_newtable(L);  // statics: bases first, so a subclass's own win
  const int statics = lua_gettop(L);
  for (const TypeInfo* b : t->Chain()) AddMembers(L, statics, b, true);
  // Static functions live in the table itself (fast calls); properties stay
  // behind the metatable.
  lua_pushnil(L);
  while (lua_next(L, statics)) {
    if (lua_type(L, -1) == LUA_TFUNCTION) {
      lua_pushvalue(L, -2);
      lua_pushvalue(L, -2);
      lua_rawset(L, table);
    }
    lua_pop(L, 1);
  }
  lua_newtable(L);
  lua_pushvalue(L, statics);
  lua_pushlightuserdata(L, const_cast<TypeInfo*>(t));
  lua_pushcclosure(L, &ClassIndex, 2);
  lua_setfield(L, -2, "__index");
  lua_pushvalue(L, statics);
  lua_pushlightuserdata(L, const_cast<TypeInfo*>(t));
  lua_pushcclosure(L, &ClassNewIndex, 2);
  lua_setfield(L, -2, "__newindex");
  lua_setmetatable(L, table);
  lua_settop(L, table - 1);
}

// The metatable of the type's objects, with every member of its chain.
void BindObjectClass(lua_State* L, const TypeInfo* t) {
  lua_newtable(L);
  const int mt = lua_gettop(L);
  LuaBinding::SetKind(L, mt, ScriptType::Object);
  lua_newtable(L);
  const int members = lua_gettop(L);
  for (const TypeInfo* b : t->Chain()) AddMembers(L, members, b, false);
  // Split for the index function: methods as they are, properties as getters.
  lua_newtable(L);
  const int methods = lua_gettop(L);
  lua_newtable(L);
  const int getters = lua_gettop(L);
  lua_pushnil(L);
  while (lua_next(L, members)) {
    if (lua_type(L, -1) == LUA_TFUNCTION) {
      lua_pushvalue(L, -2);
      lua_pushvalue(L, -2);
      lua_rawset(L, methods);
    } else {
      lua_pushvalue(L, -2);
      lua_pushvalue(L, -2);
      lua_pushcclosure(L, &PropertyGetter, 1);
      lua_rawset(L, getters);
    }
    lua_pop(L, 1);
  }
  lua_pushlightuserdata(L, &INDEX_FACTORY_KEY);
  lua_rawget(L, LUA_REGISTRYINDEX);
  lua_pushvalue(L, methods);
  lua_pushvalue(L, getters);
  lua_pushvalue(L, members);
  lua_pushcclosure(L, &ObjectIndex, 1);
  lua_call(L, 3, 1);
  lua_setfield(L, mt, "__index");
  lua_settop(L, members);
  lua_pushvalue(L, members);
  lua_pushcclosure(L, &ObjectNewIndex, 1);
  lua_setfield(L, mt, "__newindex");
  lua_pushlightuserdata(L, &EQ_KEY);
  lua_rawget(L, LUA_REGISTRYINDEX);
  lua_setfield(L, mt, "__eq");
  lua_pushcfunction(L, &ObjectToString);
  lua_setfield(L, mt, "__tostring");
  lua_pushstring(L, t->name.c_str());
  lua_setfield(L, mt, "__name");
  lua_pop(L, 1);  // members
  PushClassesTable(L);
  lua_pushlightuserdata(L, const_cast<TypeInfo*>(t));
  lua_pushvalue(L, mt);
  lua_rawset(L, -3);
  lua_settop(L, mt - 1);
  BindClassTable(L, t);
}

// Pushes the metatable for objects of `t`: its own, else its nearest
// bound base's.
bool PushClassMetatable(lua_State* L, const TypeInfo* t) {
  PushClassesTable(L);
  for (; t; t = t->base) {
    lua_pushlightuserdata(L, const_cast<TypeInfo*>(t));
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) {
      lua_remove(L, -2);
      return true;
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return false;
}

void PushHostRef(lua_State* L, Object* o, const TypeInfo* type) {
  auto* r = static_cast<HostRef*>(lua_newuserdata(L, sizeof(HostRef)));
  *r = HostRef{o ? o->slot() : 0, o ? o->generation() : 0, o ? o->GetInstanceID() : 0, type};
  if (!PushClassMetatable(L, type)) {
    lua_newtable(L);  // an unbound type: an opaque handle that still compares
    LuaBinding::SetKind(L, lua_gettop(L), ScriptType::Object);
    lua_pushlightuserdata(L, &EQ_KEY);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_setfield(L, -2, "__eq");
  }
  lua_setmetatable(L, -2);
}

}  // namespace

// ---- the stack -----------------------------------------------------------

ScriptType LuaStack::TypeAt(int i) const {
  if (i < 1 || i > mCount) return ScriptType::None;
  const int at = Abs(i);
  switch (lua_type(mL, at)) {
    case LUA_TNIL:
      return ScriptType::Nil;
    case LUA_TBOOLEAN:
      return ScriptType::Boolean;
    case LUA_TNUMBER:
      return ScriptType::Number;
    case LUA_TSTRING:
      return ScriptType::String;
    case LUA_TFUNCTION:
      return ScriptType::Function;
    case LUA_TTABLE: {
      lua_getfield(mL, at, "__skifftype");
      const bool isClass = lua_type(mL, -1) == LUA_TLIGHTUSERDATA;
      lua_pop(mL, 1);
      return isClass ? ScriptType::Class : ScriptType::Table;
    }
    case LUA_TUSERDATA:
      return LuaBinding::KindOf(mL, at);
    default:
      return ScriptType::Other;
  }
}

bool LuaStack::IsInteger(int i) const {
  if (lua_type(mL, Abs(i)) != LUA_TNUMBER) return false;
  const lua_Number n = lua_tonumber(mL, Abs(i));
  return n == static_cast<lua_Number>(static_cast<long long>(n));
}

std::string_view LuaStack::StringAt(int i) const {
  size_t n = 0;
  const char* s = lua_tolstring(mL, Abs(i), &n);
  return s ? std::string_view(s, n) : std::string_view();
}

Object* LuaStack::ObjectAt(int i) const { return LuaToObject(mL, Abs(i)); }

const void* LuaStack::ValueAt(int i) const { return lua_touserdata(mL, Abs(i)); }

const TypeInfo* LuaStack::ClassAt(int i) const {
  if (!lua_istable(mL, Abs(i))) return nullptr;
  lua_getfield(mL, Abs(i), "__skifftype");
  const auto* t = static_cast<const TypeInfo*>(lua_touserdata(mL, -1));
  lua_pop(mL, 1);
  return t;
}

std::shared_ptr<ScriptCallable> LuaStack::FunctionAt(int i) const {
  LuaFunction f = LuaBinding::FunctionArg(*this, i);
  return f ? f.AsCallable() : nullptr;
}

int LuaStack::LengthAt(int i) const { return lua_istable(mL, Abs(i)) ? static_cast<int>(lua_objlen(mL, Abs(i))) : 0; }

void LuaStack::ForEachElement(int i, const std::function<void(ScriptStack&)>& visit) const {
  const int at = Abs(i);
  const int n = LengthAt(i);
  for (int k = 1; k <= n; ++k) {
    lua_rawgeti(mL, at, k);
    LuaStack element(mL, lua_gettop(mL), 1);
    visit(element);
    lua_pop(mL, 1);
  }
}

void LuaStack::PushObject(Object* v) { LuaPushObject(mL, v); }
void LuaStack::PushValue(ScriptType kind, const void* payload) { LuaPushValue(mL, kind, payload); }
void LuaStack::PushScriptValue(const ScriptValue& v) { LuaPushScriptValue(mL, v); }

void LuaStack::PushClass(const TypeInfo* type) {
  if (!type) {
    lua_pushnil(mL);
    return;
  }
  lua_getglobal(mL, type->name.c_str());
  if (ClassAt(lua_gettop(mL) - mFirst + 1) != type) {
    lua_pop(mL, 1);
    lua_pushnil(mL);
  }
}

void LuaStack::PushArray(size_t n, const std::function<void(size_t)>& pushEach) {
  lua_createtable(mL, static_cast<int>(n), 0);
  for (size_t k = 0; k < n; ++k) {
    pushEach(k);
    lua_rawseti(mL, -2, static_cast<int>(k + 1));
  }
}

// ---- host values ---------------------------------------------------------

void LuaBinding::SetKind(lua_State* L, int metatable, ScriptType kind) {
  lua_pushlightuserdata(L, &KIND_TAGS[static_cast<int>(kind)]);
  lua_rawseti(L, metatable, 1);
}

ScriptType LuaBinding::KindOf(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return ScriptType::Other;
  lua_rawgeti(L, -1, 1);
  const char* tag = static_cast<const char*>(lua_touserdata(L, -1));
  lua_pop(L, 2);
  if (tag < KIND_TAGS || tag >= KIND_TAGS + sizeof KIND_TAGS) return ScriptType::Other;
  return static_cast<ScriptType>(tag - KIND_TAGS);
}

void LuaPushObject(lua_State* L, Object* o) {
  if (!o) {
    lua_pushnil(L);
    return;
  }
  // One userdata per object while scripts hold it, so objects work as keys.
  lua_pushlightuserdata(L, &CACHE_KEY);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    PushHostRef(L, o, o->GetTypeInfo());
    return;
  }
  lua_rawgeti(L, -1, o->GetInstanceID());
  if (!lua_isnil(L, -1)) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  PushHostRef(L, o, o->GetTypeInfo());
  lua_pushvalue(L, -1);
  lua_rawseti(L, -3, o->GetInstanceID());
  lua_remove(L, -2);
}

Object* LuaToObject(lua_State* L, int index) {
  if (LuaBinding::KindOf(L, index) != ScriptType::Object) return nullptr;
  return Resolve(static_cast<const HostRef*>(lua_touserdata(L, index)));
}

void LuaPushScriptValue(lua_State* L, const ScriptValue& v) {
  std::visit(
      [L](const auto& x) {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, std::monostate>)
          lua_pushnil(L);
        else if constexpr (std::is_same_v<X, bool>)
          lua_pushboolean(L, x);
        else if constexpr (std::is_same_v<X, double>)
          lua_pushnumber(L, x);
        else if constexpr (std::is_same_v<X, std::string>)
          lua_pushlstring(L, x.data(), x.size());
        else if constexpr (std::is_same_v<X, ObjectRef<Object>>)
          LuaPushObject(L, x.get());
        else
          LuaPushValue(L, detail::ValueKindOf<X>(), &x);
      },
      v);
}

ScriptValue LuaToScriptValue(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
      return lua_toboolean(L, index) != 0;
    case LUA_TNUMBER:
      return static_cast<double>(lua_tonumber(L, index));
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(L, index, &n);
      return std::string(s, n);
    }
    case LUA_TUSERDATA: {
      const ScriptType kind = LuaBinding::KindOf(L, index);
      const void* p = lua_touserdata(L, index);
      switch (kind) {
        case ScriptType::Object:
          return ObjectRef<Object>(LuaToObject(L, index));
        case ScriptType::Vector2:
          return *static_cast<const Vector2*>(p);
        case ScriptType::Vector3:
          return *static_cast<const Vector3*>(p);
        case ScriptType::Vector4:
          return *static_cast<const Vector4*>(p);
        case ScriptType::Color:
          return *static_cast<const Color*>(p);
        case ScriptType::Rect:
          return *static_cast<const Rect*>(p);
        case ScriptType::Quaternion:
          return *static_cast<const Quaternion*>(p);
        case ScriptType::RectOffset:
          return *static_cast<const RectOffset*>(p);
        default:
          return {};
      }
    }
    default:
      return {};
  }
}

LuaFunction LuaBinding::FunctionArg(const ScriptStack& s, int i) {
  const auto& stack = static_cast<const LuaStack&>(s);
  lua_State* L = stack.state();
  const int at = stack.Abs(i);
  if (!lua_isfunction(L, at)) return {};
  LuaState* state = LuaState::Of(L);
  if (!state) return {};
  lua_pushvalue(L, at);
  return LuaFunction::FromTop(state->core(), "");
}

void LuaBinding::PushFunction(ScriptStack& s, const LuaFunction& f) { f.Push(static_cast<LuaStack&>(s).state()); }

void LuaBinding::Bind(lua_State* L, Object* taskOwner) {
  lua_pushlightuserdata(L, &CACHE_KEY);
  lua_newtable(L);
  lua_newtable(L);
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_pushlightuserdata(L, &CLASSES_KEY);
  lua_newtable(L);
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_pushlightuserdata(L, &EQ_KEY);
  lua_pushcfunction(L, &ObjectEq);
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_pushlightuserdata(L, &INDEX_FACTORY_KEY);
  luaL_loadbuffer(L, INDEX_FACTORY, sizeof INDEX_FACTORY - 1, "=skiff.index");
  lua_rawset(L, LUA_REGISTRYINDEX);

  BindValueTypes(L);
  for (const TypeInfo* t : TypeRegistry::Instance().All()) {
    if (t->isEnum)
      BindEnum(L, t);
    else if (t->isStaticClass)
      BindClassTable(L, t);
    else
      BindObjectClass(L, t);
  }
  // `null` is what a destroyed object equals; IsNull(x) also takes nil.
  PushHostRef(L, nullptr, TypeRegistry::Instance().Find("Object"));
  lua_setglobal(L, "null");
  lua_pushcfunction(L, &IsNull);
  lua_setglobal(L, "IsNull");
  lua_pushcfunction(L, &Print);
  lua_setglobal(L, "print");
  lua_pushcfunction(L, &ReportError);
  lua_setglobal(L, "ReportError");
  BindWaits(L, taskOwner);
}

}  // namespace skiff
