#include "engine/lua/LuaBinding.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>

#include "engine/core/Console.h"
#include "engine/core/TypeRegistry.h"
#include "engine/lua/LuaGuard.h"
#include "engine/lua/LuaState.h"

// Lua errors jump over C frames: every function here that raises does so
// only after its C++ objects are gone, with the message in a plain buffer,
// and reads script values with raw lookups only, so that no script
// metamethod can raise in the middle of C++ work.
namespace skiff {
namespace {

// Every userdata the binding makes begins with one of these addresses,
// naming its kind; a userdata of anyone else's never does, whatever
// metatable a script gives it.
char KIND_TAGS[32];
char CACHE_KEY;          // instance id -> userdata, weak values
char CLASSES_KEY;        // TypeInfo* -> metatable of its objects
char CLASS_TABLES_KEY;   // class table -> TypeInfo*, and TypeInfo* -> class table
char INDEX_FACTORY_KEY;  // makes each class's __index (a Lua function)
char EQ_KEY;             // the one __eq of every object metatable (Lua compares
                         // objects only when both share the same metamethod)

// The userdata header; the payload follows it.
struct alignas(8) Tag {
  const char* kind;
};

struct HostRef {
  uint32_t slot;
  uint32_t generation;
  int id;
  const TypeInfo* type;
};

Object* Resolve(const HostRef* r) { return r->slot ? Object::Resolve(r->slot, r->generation) : nullptr; }

// The host object reference at `index`, else null. Full userdata only (a
// light userdata's pointer is never read); every full userdata has at
// least the tag's bytes readable, those of the smallest ones lying in the
// allocation's own padding, and only the binding's hold a binding tag.
const HostRef* ToRef(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA) return nullptr;
  auto* tag = static_cast<const Tag*>(lua_touserdata(L, index));
  if (tag->kind != &KIND_TAGS[static_cast<int>(ScriptType::Object)]) return nullptr;
  return reinterpret_cast<const HostRef*>(tag + 1);
}

const char* ClassName(const TypeInfo* t) { return t ? t->name.c_str() : "Object"; }

const char* KeyName(lua_State* L, int index) {
  return lua_type(L, index) == LUA_TSTRING ? lua_tostring(L, index) : luaL_typename(L, index);
}

// What a wrapper closure knows, in one upvalue: its member (a ScriptMethod
// or ScriptProperty, or none), the class it belongs to, the state's core.
struct Slot {
  const void* member;
  const TypeInfo* owner;
  LuaStateCore* core;
};

void PushSlot(lua_State* L, const void* member, const TypeInfo* owner, LuaStateCore* core) {
  *static_cast<Slot*>(lua_newuserdata(L, sizeof(Slot))) = Slot{member, owner, core};
}

const Slot* SlotAt(lua_State* L, int upvalue) {
  return static_cast<const Slot*>(lua_touserdata(L, lua_upvalueindex(upvalue)));
}

bool IsA(const Object* o, const TypeInfo* owner) {
  const TypeInfo* t = o->GetTypeInfo();
  return t == owner || (t && t->IsA(owner));
}

// A host call refused for depth raises in the script that made the host
// call, the innermost one.
void TakeDepthError(LuaStateCore* core, LuaErrorText& error) {
  if (!core || !core->depthExceeded) return;
  core->depthExceeded = false;
  if (error.empty()) error.Format("host call depth exceeded");
}

// Whether `v` may go to an integer parameter: whole, or not finite (which
// the parameter then refuses as out of range rather than as a fraction).
bool Integral(double v) { return v == std::trunc(v) || v != v; }

// ---- members -----------------------------------------------------------

// The numbers first..top for a numbers-only overload; false when they do
// not fit it.
bool ReadNumbers(lua_State* L, const ScriptOverload& o, int first, double* args) {
  if (lua_gettop(L) - first + 1 != o.arity) return false;
  for (int i = 0; i < o.arity; ++i) {
    const int at = first + i;
    if (lua_type(L, at) != LUA_TNUMBER) return false;
    args[i] = lua_tonumber(L, at);
    if (((o.integerMask >> i) & 1) && !Integral(args[i])) return false;
  }
  return true;
}

// Runs a numbers-only overload on numbers read already; pushes its result.
int CallNumbers(lua_State* L, const ScriptMethod* m, const TypeInfo* owner, Object* self, const double* args,
                LuaStateCore* core) {
  const ScriptOverload& o = m->overloads[0];
  LuaErrorText error;
  double r = 0;
  try {
    r = o.numeric(o, self, args);
  } catch (const std::exception& e) {
    error.Member(ClassName(owner), m->name.c_str(), e.what());
  } catch (...) {
    error.Member(ClassName(owner), m->name.c_str(), "host error");
  }
  TakeDepthError(core, error);
  if (!error.empty()) return error.Raise(L);
  if (!o.returnsNumber) return 0;
  lua_pushnumber(L, r);
  return 1;
}

// Runs the first overload whose arguments (first..top) fit.
int Dispatch(lua_State* L, const ScriptMethod* m, const TypeInfo* owner, Object* self, int first, LuaStateCore* core) {
  if (m->overloads.size() == 1 && m->overloads[0].numeric) {
    double args[8];
    if (ReadNumbers(L, m->overloads[0], first, args)) return CallNumbers(L, m, owner, self, args, core);
  }
  LuaErrorText error;
  int results = 0;
  {
    LuaStackGuard guard(L);
    LuaStack args(L, first);
    bool called = false;
    try {
      for (const ScriptOverload& o : m->overloads) {
        if (!o.fits(args)) continue;
        called = true;
        results = guard.Results(o.call(self, args));
        break;
      }
      if (!called) error.InvalidArguments(ClassName(owner), m->name.c_str());
    } catch (const std::exception& e) {
      error.Member(ClassName(owner), m->name.c_str(), e.what());
    } catch (...) {
      error.Member(ClassName(owner), m->name.c_str(), "host error");
    }
    TakeDepthError(core, error);
    if (!error.empty()) guard.Restore();
  }
  if (!error.empty()) return error.Raise(L);
  return results;
}

// upvalue 1: the Slot of the ScriptMethod.
int CallMethod(lua_State* L) {
  const Slot* slot = SlotAt(L, 1);
  const auto* m = static_cast<const ScriptMethod*>(slot->member);
  const TypeInfo* owner = m->owner;
  LuaErrorText error;
  const HostRef* r = ToRef(L, 1);
  Object* self = r ? Resolve(r) : nullptr;
  if (!r)
    error.InvalidArguments(ClassName(owner), m->name.c_str(), "call it with ':'");
  else if (!self)
    error.Destroyed(ClassName(r->type), m->name.c_str());
  else if (!IsA(self, owner))
    error.InvalidArguments(ClassName(owner), m->name.c_str());
  if (!error.empty()) return error.Raise(L);
  return Dispatch(L, m, owner, self, 2, slot->core);
}

int CallStatic(lua_State* L) {
  const Slot* slot = SlotAt(L, 1);
  const auto* m = static_cast<const ScriptMethod*>(slot->member);
  return Dispatch(L, m, m->owner, nullptr, 1, slot->core);
}

// A static function of numbers only: the hot path of script-to-host calls,
// so it reads its arguments itself, one type test and one read each; any
// that do not fit go the general way, which reports them.
int CallStaticNumbers(lua_State* L) {
  const Slot* slot = SlotAt(L, 1);
  const auto* m = static_cast<const ScriptMethod*>(slot->member);
  const ScriptOverload& o = m->overloads[0];
  const int n = o.arity;
  double args[8];
  if (lua_gettop(L) != n) return Dispatch(L, m, m->owner, nullptr, 1, slot->core);
  for (int i = 0; i < n; ++i) {
    if (lua_type(L, i + 1) != LUA_TNUMBER) return Dispatch(L, m, m->owner, nullptr, 1, slot->core);
    args[i] = lua_tonumber(L, i + 1);
  }
  for (uint32_t ints = o.integerMask; ints; ints &= ints - 1)
    if (!Integral(args[__builtin_ctz(ints)])) return Dispatch(L, m, m->owner, nullptr, 1, slot->core);
  LuaErrorText error;
  double r = 0;
  try {
    r = o.numeric(o, nullptr, args);
  } catch (const std::exception& e) {
    error.Member(ClassName(m->owner), m->name.c_str(), e.what());
  } catch (...) {
    error.Member(ClassName(m->owner), m->name.c_str(), "host error");
  }
  TakeDepthError(slot->core, error);
  if (!error.empty()) return error.Raise(L);
  if (!o.returnsNumber) return 0;
  lua_pushnumber(L, r);
  return 1;
}

// Reads property `p` of `self` onto the stack.
int GetProperty(lua_State* L, const ScriptProperty* p, const TypeInfo* owner, Object* self, LuaStateCore* core) {
  LuaErrorText error;
  {
    LuaStackGuard guard(L);
    LuaStack out(L, 1, 0);  // results only: pushes go on top
    if (!p->get) {
      error.Member(ClassName(owner), p->name.c_str(), "write-only");
    } else {
      try {
        p->get(self, out);
        guard.Results(1);
      } catch (const std::exception& e) {
        error.Member(ClassName(owner), p->name.c_str(), e.what());
      } catch (...) {
        error.Member(ClassName(owner), p->name.c_str(), "host error");
      }
    }
    TakeDepthError(core, error);
    if (!error.empty()) guard.Restore();
  }
  if (!error.empty()) return error.Raise(L);
  return 1;
}

// Sets property `p` of `self` from the value at `index`.
int SetProperty(lua_State* L, const ScriptProperty* p, const TypeInfo* owner, Object* self, int index,
                LuaStateCore* core) {
  LuaErrorText error;
  {
    LuaStackGuard guard(L);
    LuaStack in(L, index, 1);
    if (!p->set) {
      error.Member(ClassName(owner), p->name.c_str(), "read-only");
    } else {
      try {
        if (!p->set(self, in, 1))
          error.InvalidValue(ClassName(owner), p->name.c_str(), p->typeName ? p->typeName().c_str() : "?",
                             luaL_typename(L, index));
      } catch (const std::exception& e) {
        error.Member(ClassName(owner), p->name.c_str(), e.what());
      } catch (...) {
        error.Member(ClassName(owner), p->name.c_str(), "host error");
      }
    }
    TakeDepthError(core, error);
    if (!error.empty()) guard.Restore();
  }
  if (!error.empty()) return error.Raise(L);
  return 0;
}

// The live object `r` for a member of `owner` (the class whose metatable
// the metamethod came from), else null with the error set.
Object* Receiver(const HostRef* r, const TypeInfo* owner, const char* member, const char* metamethod,
                 LuaErrorText& error) {
  if (!r) {
    error.InvalidArguments(ClassName(owner), metamethod);
    return nullptr;
  }
  Object* self = Resolve(r);
  if (!self)
    error.Destroyed(ClassName(r->type), member);
  else if (r->type != owner && !IsA(self, owner))  // a live object keeps the type it was pushed with
    error.InvalidArguments(ClassName(owner), metamethod);
  else
    return self;
  return nullptr;
}

// __index fallback of host objects: upvalue 1 the merged member table, 2
// the class's Slot.
int ObjectIndex(lua_State* L) {
  const Slot* slot = SlotAt(L, 2);
  LuaErrorText error;
  const HostRef* r = ToRef(L, 1);
  Object* self = Receiver(r, slot->owner, KeyName(L, 2), "__index", error);
  if (!self) return error.Raise(L);
  lua_settop(L, 2);
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  const int kind = lua_type(L, -1);
  if (kind == LUA_TFUNCTION) return 1;
  if (kind == LUA_TLIGHTUSERDATA) {
    const auto* p = static_cast<const ScriptProperty*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return GetProperty(L, p, r->type, self, slot->core);
  }
  error.Member(ClassName(r->type), KeyName(L, 2), "no such member");
  return error.Raise(L);
}

// The getter of one property: upvalue 1 the Slot of the ScriptProperty.
int PropertyGetter(lua_State* L) {
  const Slot* slot = SlotAt(L, 1);
  const auto* p = static_cast<const ScriptProperty*>(slot->member);
  const HostRef* r = ToRef(L, 1);
  // The common case first: a live object of the getter's class.
  if (Object* self = r ? Resolve(r) : nullptr; self && r->type == slot->owner)
    return GetProperty(L, p, r->type, self, slot->core);
  LuaErrorText error;
  Object* self = Receiver(r, slot->owner, p->name.c_str(), "__index", error);
  if (!self) return error.Raise(L);
  return GetProperty(L, p, r->type, self, slot->core);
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

// upvalues as ObjectIndex.
int ObjectNewIndex(lua_State* L) {
  const Slot* slot = SlotAt(L, 2);
  LuaErrorText error;
  const HostRef* r = ToRef(L, 1);
  Object* self = Receiver(r, slot->owner, KeyName(L, 2), "__newindex", error);
  if (!self) return error.Raise(L);
  lua_settop(L, 3);
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  const TypeInfo* type = r->type;
  if (lua_type(L, -1) == LUA_TLIGHTUSERDATA) {
    const auto* p = static_cast<const ScriptProperty*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return SetProperty(L, p, type, self, 3, slot->core);
  }
  error.Member(ClassName(type), KeyName(L, 2), "no such field or property to set");
  return error.Raise(L);
}

// A destroyed object equals null and every other destroyed object.
int ObjectEq(lua_State* L) {
  const HostRef* a = ToRef(L, 1);
  const HostRef* b = ToRef(L, 2);
  lua_pushboolean(L, a && b && Resolve(a) == Resolve(b));
  return 1;
}

int ObjectToString(lua_State* L) {
  const HostRef* r = ToRef(L, 1);
  if (!r) {
    LuaErrorText error;
    error.InvalidArguments("Object", "__tostring");
    return error.Raise(L);
  }
  Object* o = Resolve(r);
  if (!o)
    lua_pushliteral(L, "null");
  else
    lua_pushfstring(L, "%s (%s)", o->name().c_str(), ClassName(o->GetTypeInfo()));
  return 1;
}

// __index/__newindex of class tables: upvalue 1 the static member table, 2
// the class's Slot.
int ClassIndex(lua_State* L) {
  lua_settop(L, 2);
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  if (lua_type(L, -1) != LUA_TLIGHTUSERDATA) return 1;  // a static function or nil
  const auto* p = static_cast<const ScriptProperty*>(lua_touserdata(L, -1));
  const Slot* slot = SlotAt(L, 2);
  lua_pop(L, 1);
  return GetProperty(L, p, slot->owner, nullptr, slot->core);
}

int ClassNewIndex(lua_State* L) {
  const Slot* slot = SlotAt(L, 2);
  const TypeInfo* owner = slot->owner;
  lua_settop(L, 3);
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  if (lua_type(L, -1) == LUA_TLIGHTUSERDATA) {
    const auto* p = static_cast<const ScriptProperty*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return SetProperty(L, p, owner, nullptr, 3, slot->core);
  }
  LuaErrorText error;
  error.Member(ClassName(owner), KeyName(L, 2), "no such static field or property to set");
  return error.Raise(L);
}

// Class(): a new object the scripts own. The object's userdata keeps, as
// its environment, a box whose finalizer deletes the object, so the object
// lives exactly while the scripts hold it; handles to it then read null.
struct OwnedObject {
  Object* object;
};

int OwnedObjectGc(lua_State* L) {
  auto* box = static_cast<OwnedObject*>(lua_touserdata(L, 1));
  delete box->object;
  box->object = nullptr;
  return 0;
}

// upvalue 1: the class's Slot; argument 1 is the class table itself.
int ObjectNew(lua_State* L) {
  const Slot* slot = SlotAt(L, 1);
  const TypeInfo* t = slot->owner;
  if (lua_gettop(L) != 1) {
    LuaErrorText error;
    error.InvalidArguments(ClassName(t), "New");
    return error.Raise(L);
  }
  lua_checkstack(L, 6);
  auto* box = static_cast<OwnedObject*>(lua_newuserdata(L, sizeof(OwnedObject)));
  box->object = nullptr;
  lua_newtable(L);
  lua_pushcfunction(L, &OwnedObjectGc);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  LuaErrorText error;
  try {
    box->object = t->scriptNew().release();
  } catch (const std::exception& e) {
    error.Member(ClassName(t), "New", e.what());
  }
  if (!error.empty()) return error.Raise(L);
  LuaPushObject(L, box->object);
  lua_createtable(L, 1, 0);  // the environment holds the box
  lua_pushvalue(L, -3);
  lua_rawseti(L, -2, 1);
  lua_setfenv(L, -2);
  return 1;
}

// print(...) and ReportError(message) write to the console. The line is
// joined as it goes, so any number of arguments needs three slots.
int Print(lua_State* L) {
  const int n = lua_gettop(L);
  lua_getglobal(L, "tostring");
  const int tostring = n + 1;
  lua_pushliteral(L, "");
  for (int i = 1; i <= n; ++i) {
    if (i > 1) {
      lua_pushliteral(L, "\t");
      lua_concat(L, 2);
    }
    lua_pushvalue(L, tostring);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    if (lua_type(L, -1) != LUA_TSTRING && lua_type(L, -1) != LUA_TNUMBER)
      return luaL_error(L, "'tostring' must return a string to 'print'");
    lua_concat(L, 2);
  }
  size_t length = 0;
  const char* line = lua_tolstring(L, -1, &length);
  Console::Log(std::string_view(line, length));
  return 0;
}

int ReportError(lua_State* L) {
  Console::Error(luaL_checkstring(L, 1));
  return 0;
}

// Whether an object is nil or destroyed.
int IsNull(lua_State* L) {
  bool null = lua_isnoneornil(L, 1);
  if (const HostRef* r = null ? nullptr : ToRef(L, 1)) null = Resolve(r) == nullptr;
  lua_pushboolean(L, null);
  return 1;
}

// Binding metatables are not the scripts' to read or replace.
void Protect(lua_State* L, int metatable) {
  lua_pushboolean(L, 0);
  lua_setfield(L, metatable, "__metatable");
}

// ---- registration ------------------------------------------------------

void PushClassesTable(lua_State* L) {
  lua_pushlightuserdata(L, &CLASSES_KEY);
  lua_rawget(L, LUA_REGISTRYINDEX);
}

// The global table of a type, created when missing.
void PushGlobalTable(lua_State* L, const std::string& name) {
  lua_pushstring(L, name.c_str());
  lua_rawget(L, LUA_GLOBALSINDEX);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushstring(L, name.c_str());
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_GLOBALSINDEX);
}

// Records the table at `table` as the one that stands for `t`.
void RecordClassTable(lua_State* L, int table, const TypeInfo* t) {
  lua_pushlightuserdata(L, &CLASS_TABLES_KEY);
  lua_rawget(L, LUA_REGISTRYINDEX);
  lua_pushvalue(L, table);
  lua_pushlightuserdata(L, const_cast<TypeInfo*>(t));
  lua_rawset(L, -3);
  lua_pushlightuserdata(L, const_cast<TypeInfo*>(t));
  lua_pushvalue(L, table);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

void AddMembers(lua_State* L, int table, const TypeInfo* t, bool statics, LuaStateCore* core) {
  for (const ScriptProperty& p : t->properties) {
    if (p.isStatic != statics) continue;
    lua_pushstring(L, p.name.c_str());
    lua_pushlightuserdata(L, const_cast<ScriptProperty*>(&p));
    lua_rawset(L, table);
  }
  for (const ScriptMethod& m : t->methods) {
    if (m.isStatic != statics) continue;
    lua_pushstring(L, m.name.c_str());
    PushSlot(L, &m, t, core);
    const bool numbers = m.overloads.size() == 1 && m.overloads[0].numeric;
    lua_pushcclosure(L, !statics ? &CallMethod : numbers ? &CallStaticNumbers : &CallStatic, 1);
    lua_rawset(L, table);
  }
}

// An enumeration named "Class.Name" is the field Name of the class table.
void BindEnum(lua_State* L, const TypeInfo* t) {
  const size_t dot = t->name.find('.');
  if (dot == std::string::npos) {
    PushGlobalTable(L, t->name);
  } else {
    PushGlobalTable(L, t->name.substr(0, dot));
    const std::string field = t->name.substr(dot + 1);
    lua_pushstring(L, field.c_str());
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushstring(L, field.c_str());
      lua_pushvalue(L, -2);
      lua_rawset(L, -4);
    }
    lua_remove(L, -2);
  }
  for (const auto& [name, value] : t->enumValues) {
    lua_pushstring(L, name.c_str());
    lua_pushnumber(L, static_cast<lua_Number>(value));
    lua_rawset(L, -3);
  }
  lua_pushliteral(L, "__skifftype");
  lua_pushlightuserdata(L, const_cast<TypeInfo*>(t));
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

// The class table: static members through a metatable; the table itself
// stands for the type in type arguments.
void BindClassTable(lua_State* L, const TypeInfo* t, LuaStateCore* core) {
  PushGlobalTable(L, t->name);
  const int table = lua_gettop(L);
  lua_pushliteral(L, "__skifftype");
  lua_pushlightuserdata(L, const_cast<TypeInfo*>(t));
  lua_rawset(L, table);
  RecordClassTable(L, table, t);
  lua_newtable(L);  // statics: bases first, so a subclass's own win
  const int statics = lua_gettop(L);
  for (const TypeInfo* b : t->Chain()) AddMembers(L, statics, b, true, core);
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
  const int mt = lua_gettop(L);
  lua_pushvalue(L, statics);
  PushSlot(L, nullptr, t, core);
  lua_pushcclosure(L, &ClassIndex, 2);
  lua_setfield(L, mt, "__index");
  lua_pushvalue(L, statics);
  PushSlot(L, nullptr, t, core);
  lua_pushcclosure(L, &ClassNewIndex, 2);
  lua_setfield(L, mt, "__newindex");
  if (t->scriptNew) {
    PushSlot(L, nullptr, t, core);
    lua_pushcclosure(L, &ObjectNew, 1);
    lua_setfield(L, mt, "__call");
  }
  Protect(L, mt);
  lua_setmetatable(L, table);
  lua_settop(L, table - 1);
}

// The metatable of the type's objects, with every member of its chain.
void BindObjectClass(lua_State* L, const TypeInfo* t, LuaStateCore* core) {
  lua_newtable(L);
  const int mt = lua_gettop(L);
  lua_newtable(L);
  const int members = lua_gettop(L);
  for (const TypeInfo* b : t->Chain()) AddMembers(L, members, b, false, core);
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
      PushSlot(L, lua_touserdata(L, -2), t, core);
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
  PushSlot(L, nullptr, t, core);
  lua_pushcclosure(L, &ObjectIndex, 2);
  lua_call(L, 3, 1);
  lua_setfield(L, mt, "__index");
  lua_settop(L, members);
  lua_pushvalue(L, members);
  PushSlot(L, nullptr, t, core);
  lua_pushcclosure(L, &ObjectNewIndex, 2);
  lua_setfield(L, mt, "__newindex");
  lua_pushlightuserdata(L, &EQ_KEY);
  lua_rawget(L, LUA_REGISTRYINDEX);
  lua_setfield(L, mt, "__eq");
  lua_pushcfunction(L, &ObjectToString);
  lua_setfield(L, mt, "__tostring");
  lua_pushstring(L, t->name.c_str());
  lua_setfield(L, mt, "__name");
  Protect(L, mt);
  lua_pop(L, 1);  // members
  PushClassesTable(L);
  lua_pushlightuserdata(L, const_cast<TypeInfo*>(t));
  lua_pushvalue(L, mt);
  lua_rawset(L, -3);
  lua_settop(L, mt - 1);
  BindClassTable(L, t, core);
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
  auto* r = static_cast<HostRef*>(LuaBinding::NewUserdata(L, ScriptType::Object, sizeof(HostRef)));
  *r = HostRef{o ? o->slot() : 0, o ? o->generation() : 0, o ? o->GetInstanceID() : 0, type};
  if (!PushClassMetatable(L, type)) {
    lua_newtable(L);  // an unbound type: an opaque handle that still compares
    lua_pushlightuserdata(L, &EQ_KEY);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_setfield(L, -2, "__eq");
    Protect(L, lua_gettop(L));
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
    case LUA_TTABLE:
      return ClassAt(i) ? ScriptType::Class : ScriptType::Table;
    case LUA_TUSERDATA:
      return LuaBinding::KindOf(mL, at);
    default:
      return ScriptType::Other;
  }
}

bool LuaStack::IsInteger(int i) const {
  return lua_type(mL, Abs(i)) == LUA_TNUMBER && Integral(lua_tonumber(mL, Abs(i)));
}

std::string_view LuaStack::StringAt(int i) const {
  size_t n = 0;
  const char* s = lua_tolstring(mL, Abs(i), &n);
  return s ? std::string_view(s, n) : std::string_view();
}

Object* LuaStack::ObjectAt(int i) const { return LuaToObject(mL, Abs(i)); }

const void* LuaStack::ValueAt(int i) const { return LuaBinding::Payload(mL, Abs(i), LuaBinding::KindOf(mL, Abs(i))); }

// Only the tables the binding made stand for classes.
const TypeInfo* LuaStack::ClassAt(int i) const {
  const int at = Abs(i);
  if (!lua_istable(mL, at)) return nullptr;
  lua_pushlightuserdata(mL, &CLASS_TABLES_KEY);
  lua_rawget(mL, LUA_REGISTRYINDEX);
  lua_pushvalue(mL, at);
  lua_rawget(mL, -2);
  const auto* t = static_cast<const TypeInfo*>(lua_touserdata(mL, -1));
  lua_pop(mL, 2);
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
  lua_pushlightuserdata(mL, &CLASS_TABLES_KEY);
  lua_rawget(mL, LUA_REGISTRYINDEX);
  lua_pushlightuserdata(mL, const_cast<TypeInfo*>(type));
  lua_rawget(mL, -2);
  lua_remove(mL, -2);
}

void LuaStack::PushArray(size_t n, const std::function<void(size_t)>& pushEach) {
  lua_createtable(mL, static_cast<int>(n), 0);
  for (size_t k = 0; k < n; ++k) {
    pushEach(k);
    lua_rawseti(mL, -2, static_cast<int>(k + 1));
  }
}

// ---- host values ---------------------------------------------------------

void* LuaBinding::NewUserdata(lua_State* L, ScriptType kind, size_t size) {
  auto* tag = static_cast<Tag*>(lua_newuserdata(L, sizeof(Tag) + size));
  tag->kind = &KIND_TAGS[static_cast<int>(kind)];
  return tag + 1;
}

// As ToRef: full userdata only, read no further than the tag until it
// names the kind.
ScriptType LuaBinding::KindOf(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA) return ScriptType::Other;
  const char* kind = static_cast<const Tag*>(lua_touserdata(L, index))->kind;
  if (kind < KIND_TAGS || kind >= KIND_TAGS + sizeof KIND_TAGS) return ScriptType::Other;
  return static_cast<ScriptType>(kind - KIND_TAGS);
}

void* LuaBinding::Payload(lua_State* L, int index, ScriptType kind) {
  if (kind == ScriptType::Other || lua_type(L, index) != LUA_TUSERDATA) return nullptr;
  auto* tag = static_cast<Tag*>(lua_touserdata(L, index));
  return tag->kind == &KIND_TAGS[static_cast<int>(kind)] ? tag + 1 : nullptr;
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
  const HostRef* r = ToRef(L, index);
  return r ? Resolve(r) : nullptr;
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
      const void* p = LuaBinding::Payload(L, index, kind);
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
        case ScriptType::Position:
          return *static_cast<const Position*>(p);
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
  return LuaFunction::FromTop(state->core(), "", L);
}

void LuaBinding::PushFunction(ScriptStack& s, const LuaFunction& f) { f.Push(static_cast<LuaStack&>(s).state()); }

void LuaBinding::Bind(lua_State* L, Object* taskOwner) {
  LuaState* state = LuaState::Of(L);
  LuaStateCore* core = state ? state->core().get() : nullptr;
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
  lua_pushlightuserdata(L, &CLASS_TABLES_KEY);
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
      BindClassTable(L, t, core);
    else
      BindObjectClass(L, t, core);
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
