// Value types in scripts: small userdata holding the C++ struct, with
// fields, arithmetic and constructors (Vector3(1, 2, 3), Vector3.New(...)).
// Host reads hand out fresh copies, so changing one never changes the host.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/lua/LuaBinding.h"
#include "engine/lua/LuaGuard.h"

namespace skiff {
namespace {

// One row of TYPES, telling the shared metamethods how to treat a struct. `fields` names the parts
// in memory order, `count` says how many of the four slots are used, and `integers` makes Get and
// Set treat the memory as int instead of float.
struct ValueType {
  ScriptType kind;
  const char* name;
  size_t size;
  const char* fields[4];
  int count;
  bool integers;  // RectOffset, Position
};

// The closures keep pointers to these rows and IndexOf works from a row's address, so the table
// has to outlive every bound state. Each field list must follow its struct's layout, since part i
// is read as the i-th int or float.
const ValueType TYPES[] = {
    {ScriptType::Vector2, "Vector2", sizeof(Vector2), {"x", "y"}, 2, false},
    {ScriptType::Vector3, "Vector3", sizeof(Vector3), {"x", "y", "z"}, 3, false},
    {ScriptType::Vector4, "Vector4", sizeof(Vector4), {"x", "y", "z", "w"}, 4, false},
    {ScriptType::Color, "Color", sizeof(Color), {"r", "g", "b", "a"}, 4, false},
    {ScriptType::Rect, "Rect", sizeof(Rect), {"x", "y", "width", "height"}, 4, false},
    {ScriptType::Quaternion, "Quaternion", sizeof(Quaternion), {"x", "y", "z", "w"}, 4, false},
    {ScriptType::RectOffset, "RectOffset", sizeof(RectOffset), {"left", "right", "top", "bottom"}, 4, true},
    {ScriptType::Position, "Position", sizeof(Position), {"X", "Y"}, 2, true},
};

// One byte per row of TYPES. Only the addresses matter: as light userdata they make registry keys
// that cannot collide with a string or number key.
char METATABLE_KEYS[sizeof TYPES / sizeof TYPES[0]];

// Null for a kind without a row in TYPES; LuaPushValue turns that into nil.
const ValueType* TypeOf(ScriptType kind) {
  for (const ValueType& t : TYPES)
    if (t.kind == kind) return &t;
  return nullptr;
}

// Valid only for a pointer into TYPES, as it is plain pointer subtraction.
int IndexOf(const ValueType* t) { return static_cast<int>(t - TYPES); }

bool IsVector(ScriptType k) { return k == ScriptType::Vector2 || k == ScriptType::Vector3 || k == ScriptType::Vector4; }

// Reads the struct as an array of its parts, so `i` must be below the row's count. Both int and
// float widen to double without loss.
double Get(const ValueType* t, const void* p, int i) {
  if (t->integers) return static_cast<const int*>(p)[i];
  return static_cast<const float*>(p)[i];
}

// False when an integer field cannot hold `v`.
bool Fits(const ValueType* t, double v) { return !t->integers || (v > -2147483649.0 && v < 2147483648.0); }

// Integer parts are cut toward zero: 2.9 stores 2 and -2.9 stores -2. A number that Fits rejects,
// NaN included, stores 0 because the cast would be undefined; the paths that take numbers from
// scripts test Fits first and raise instead.
void Set(const ValueType* t, void* p, int i, double v) {
  if (t->integers)
    static_cast<int*>(p)[i] = Fits(t, v) ? static_cast<int>(v) : 0;
  else
    static_cast<float*>(p)[i] = static_cast<float>(v);
}

int OutOfRange(lua_State* L, const ValueType* t, const char* member) {
  LuaErrorText error;
  error.Member(t->name, member, "number out of range");
  return error.Raise(L);
}

// Leaves the new value on top of the stack and returns its memory. Clearing it gives missing parts
// their 0 and makes any padding equal for the byte comparison in ValueEq. The metatable comes from
// the registry, so BindValueTypes must have stored it before the first value is made.
void* NewValue(lua_State* L, const ValueType* t) {
  void* p = LuaBinding::NewUserdata(L, t->kind, t->size);
  std::memset(p, 0, t->size);
  lua_pushlightuserdata(L, &METATABLE_KEYS[IndexOf(t)]);
  lua_rawget(L, LUA_REGISTRYINDEX);
  lua_setmetatable(L, -2);
  return p;
}

// The payload of a value of type `t` at `index`, else null.
void* At(lua_State* L, int index, const ValueType* t) { return LuaBinding::Payload(L, index, t->kind); }
bool Check(lua_State* L, int index, const ValueType* t) { return At(L, index, t) != nullptr; }

// The value a metamethod of `t` was called on; raises when argument 1 is
// none (the metamethod called directly with something else).
void* Self(lua_State* L, const ValueType* t, const char* member) {
  void* p = At(L, 1, t);
  if (!p) {
    LuaErrorText error;
    error.InvalidArguments(t->name, member);
    error.Raise(L);
  }
  return p;
}

// The match is exact and case-sensitive: Position has "X" and "Y", so "x" gives -1 there.
int FieldOf(const ValueType* t, const char* key) {
  for (int i = 0; i < t->count; ++i)
    if (std::strcmp(t->fields[i], key) == 0) return i;
  return -1;
}

// Sums in double before the root: a Vector2 of (3, 4) gives 9 + 16 = 25, hence 5.
double Length(const ValueType* t, const void* p) {
  double sum = 0;
  for (int i = 0; i < t->count; ++i) sum += Get(t, p, i) * Get(t, p, i);
  return std::sqrt(sum);
}

// upvalue 1: the ValueType, 2: the methods table.
int ValueIndex(lua_State* L) {
  const auto* t = static_cast<const ValueType*>(lua_touserdata(L, lua_upvalueindex(1)));
  const void* p = Self(L, t, "__index");
  if (lua_type(L, 2) == LUA_TSTRING) {
    const char* key = lua_tostring(L, 2);
    const int f = FieldOf(t, key);
    // Fields are tried first, then the computed vector members, then the methods table.
    if (f >= 0) {
      lua_pushnumber(L, Get(t, p, f));
      return 1;
    }
    if (IsVector(t->kind)) {
      if (std::strcmp(key, "magnitude") == 0) {
        lua_pushnumber(L, Length(t, p));
        return 1;
      }
      if (std::strcmp(key, "sqrMagnitude") == 0) {
        const double m = Length(t, p);
        lua_pushnumber(L, m * m);
        return 1;
      }
      if (std::strcmp(key, "normalized") == 0) {
        const double m = Length(t, p);
        void* out = NewValue(L, t);
        // A vector no longer than 1e-5 gives all zeros instead of a division by almost nothing.
        // (3, 4) has length 5 and gives (0.6, 0.8).
        for (int i = 0; i < t->count; ++i) Set(t, out, i, m > 1e-5 ? Get(t, p, i) / m : 0);
        return 1;
      }
    }
  }
  // The raw lookup takes the copied key off the stack and leaves the method or nil in its place.
  // An unknown name raises, so a misspelt field does not read as nil.
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(2));
  if (!lua_isnil(L, -1)) return 1;
  return luaL_error(L, "%s.%s: no such member", t->name, lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "?");
}

int ValueNewIndex(lua_State* L) {
  const auto* t = static_cast<const ValueType*>(lua_touserdata(L, lua_upvalueindex(1)));
  void* p = Self(L, t, "__newindex");
  // Only stored fields can be set: "magnitude" and the method names are not in the row's list,
  // give -1 and raise below.
  const int f = lua_type(L, 2) == LUA_TSTRING ? FieldOf(t, lua_tostring(L, 2)) : -1;
  if (f < 0)
    return luaL_error(L, "%s.%s: no such field to set", t->name,
                      lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "?");
  // The type is tested rather than converted, so the string "3" is refused although Lua could turn
  // it into a number.
  if (lua_type(L, 3) != LUA_TNUMBER)
    return luaL_error(L, "invalid value for %s.%s: number expected", t->name, t->fields[f]);
  if (!Fits(t, lua_tonumber(L, 3))) return OutOfRange(L, t, t->fields[f]);
  Set(t, p, f, lua_tonumber(L, 3));
  return 0;
}

int ValueEq(lua_State* L) {
  const auto* t = static_cast<const ValueType*>(lua_touserdata(L, lua_upvalueindex(1)));
  // A wrong operand makes the result false and raises nothing.
  if (!Check(L, 1, t) || !Check(L, 2, t)) {
    lua_pushboolean(L, 0);
    return 1;
  }
  // Equality is by stored bytes, without a tolerance: two vectors that differ in the last bit of x
  // are unequal.
  lua_pushboolean(L, std::memcmp(At(L, 1, t), At(L, 2, t), t->size) == 0);
  return 1;
}

int ValueToString(lua_State* L) {
  const auto* t = static_cast<const ValueType*>(lua_touserdata(L, lua_upvalueindex(1)));
  const void* p = Self(L, t, "__tostring");
  char text[160];
  int n = std::snprintf(text, sizeof text, "(");
  // `n` is the length so far, and each part goes in behind it. Four %g numbers take about a dozen
  // characters each, so 160 leaves ample room and the remaining size stays positive. A Vector3 of
  // (1, 0.5, 0) reads "(1, 0.5, 0)".
  for (int i = 0; i < t->count; ++i)
    n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), i ? ", %g" : "%g", Get(t, p, i));
  std::snprintf(text + n, sizeof text - static_cast<size_t>(n), ")");
  lua_pushstring(L, text);
  return 1;
}

// a + b, a - b component-wise (both the same kind).
template <int OP>
int ValueArith(lua_State* L) {
  const auto* t = static_cast<const ValueType*>(lua_touserdata(L, lua_upvalueindex(1)));
  // Lua picks the metamethod from either operand, so `v + 1` and `1 + v` both arrive here and both
  // sides need the test.
  if (!Check(L, 1, t) || !Check(L, 2, t)) return luaL_error(L, "%s: both operands must be %s values", t->name, t->name);
  const void* a = At(L, 1, t);
  const void* b = At(L, 2, t);
  void* out = NewValue(L, t);
  for (int i = 0; i < t->count; ++i)
    Set(t, out, i, OP == 0 ? Get(t, a, i) + Get(t, b, i) : Get(t, a, i) - Get(t, b, i));
  return 1;
}

// value * number, number * value, value / number; colours and vectors also
// multiply component-wise; quaternions compose and rotate vectors.
int ValueMul(lua_State* L) {
  const auto* t = static_cast<const ValueType*>(lua_touserdata(L, lua_upvalueindex(1)));
  // A quaternion on the left is settled in this block: times a quaternion it composes, times a
  // Vector3 it gives the rotated Vector3, and anything else raises.
  if (t->kind == ScriptType::Quaternion && Check(L, 1, t)) {
    const auto* q = static_cast<const Quaternion*>(At(L, 1, t));
    if (Check(L, 2, t)) {
      const Quaternion r = *q * *static_cast<const Quaternion*>(At(L, 2, t));
      *static_cast<Quaternion*>(NewValue(L, t)) = r;
      return 1;
    }
    if (const void* v3 = LuaBinding::Payload(L, 2, ScriptType::Vector3)) {
      const Vector3 v = *q * *static_cast<const Vector3*>(v3);
      *static_cast<Vector3*>(NewValue(L, TypeOf(ScriptType::Vector3))) = v;
      return 1;
    }
    return luaL_error(L, "Quaternion: multiply by a Quaternion or a Vector3");
  }
  // Lua keeps the operands in written order, so in `2 * v` the value is argument 2. The other
  // index is 3 minus the value's: 3 - 2 = 1 there, 3 - 1 = 2 for `v * 2`.
  const int value = Check(L, 1, t) ? 1 : 2;
  const int other = 3 - value;
  const void* a = At(L, value, t);
  if (!a) return luaL_error(L, "%s: multiply by a number or a %s", t->name, t->name);
  // The operands stay on the stack while the result is allocated, so the collector cannot free the
  // memory `a` points to.
  if (lua_type(L, other) == LUA_TNUMBER) {
    const double k = lua_tonumber(L, other);
    void* out = NewValue(L, t);
    for (int i = 0; i < t->count; ++i) Set(t, out, i, Get(t, a, i) * k);
    return 1;
  }
  if (Check(L, other, t)) {
    const void* b = At(L, other, t);
    void* out = NewValue(L, t);
    for (int i = 0; i < t->count; ++i) Set(t, out, i, Get(t, a, i) * Get(t, b, i));
    return 1;
  }
  return luaL_error(L, "%s: multiply by a number or a %s", t->name, t->name);
}

int ValueDiv(lua_State* L) {
  const auto* t = static_cast<const ValueType*>(lua_touserdata(L, lua_upvalueindex(1)));
  // Only value / number is defined; number / value also lands here, fails the first test and
  // raises.
  if (!Check(L, 1, t) || lua_type(L, 2) != LUA_TNUMBER) return luaL_error(L, "%s: divide by a number", t->name);
  const void* a = At(L, 1, t);
  const double k = lua_tonumber(L, 2);
  void* out = NewValue(L, t);
  for (int i = 0; i < t->count; ++i) Set(t, out, i, Get(t, a, i) / k);
  return 1;
}

int ValueUnm(lua_State* L) {
  const auto* t = static_cast<const ValueType*>(lua_touserdata(L, lua_upvalueindex(1)));
  const void* a = Self(L, t, "__unm");
  void* out = NewValue(L, t);
  for (int i = 0; i < t->count; ++i) Set(t, out, i, -Get(t, a, i));
  return 1;
}

// Vector3.New(x, y, z) and Vector3(x, y, z): missing parts are 0 (colour
// alpha 1, quaternion w 1).
int ValueNew(lua_State* L) {
  const auto* t = static_cast<const ValueType*>(lua_touserdata(L, lua_upvalueindex(1)));
  const int first = lua_istable(L, 1) ? 2 : 1;  // called through the class table
  // Taken before the result is pushed, because that push fills the next slot. For Vector3(1, 2)
  // the arguments are the class table, 1 and 2, so top is 3; z would sit at index 4, which now
  // holds the result itself, and the test against top skips it.
  const int top = lua_gettop(L);
  void* out = NewValue(L, t);
  // The defaults go in before the arguments, so Color(1, 0, 0) keeps alpha 1 while Color(1, 0, 0,
  // 0) overwrites it with 0.
  if (t->kind == ScriptType::Color) static_cast<Color*>(out)->a = 1;
  if (t->kind == ScriptType::Quaternion) static_cast<Quaternion*>(out)->w = 1;
  for (int i = 0; i < t->count; ++i) {
    const int at = first + i;
    // A nil in the middle also keeps the default: Vector3(1, nil, 3) gives (1, 0, 3).
    if (at > top || lua_isnil(L, at)) continue;
    if (lua_type(L, at) != LUA_TNUMBER) return luaL_error(L, "invalid arguments to method: %s.New", t->name);
    if (!Fits(t, lua_tonumber(L, at))) return OutOfRange(L, t, "New");
    Set(t, out, i, lua_tonumber(L, at));
  }
  return 1;
}

// A copy: values handed around in scripts share their userdata.
int ValueClone(lua_State* L) {
  const auto* t = static_cast<const ValueType*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (!Check(L, 1, t)) return luaL_error(L, "invalid arguments to method: %s.Clone", t->name);
  const void* a = At(L, 1, t);
  std::memcpy(NewValue(L, t), a, t->size);
  return 1;
}

// Set(self, ...): overwrite every field.
int ValueSet(lua_State* L) {
  const auto* t = static_cast<const ValueType*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (!Check(L, 1, t)) return luaL_error(L, "invalid arguments to method: %s.Set", t->name);
  void* p = At(L, 1, t);
  // All numbers are tested before one is written, so a call that raises leaves the value as it
  // was.
  for (int i = 0; i < t->count; ++i)
    if (lua_type(L, 2 + i) == LUA_TNUMBER && !Fits(t, lua_tonumber(L, 2 + i))) return OutOfRange(L, t, "Set");
  // An argument that is missing or not a number leaves its field unchanged.
  for (int i = 0; i < t->count; ++i)
    if (lua_type(L, 2 + i) == LUA_TNUMBER) Set(t, p, i, lua_tonumber(L, 2 + i));
  return 0;
}

// The raise does not return, so callers may dereference the result without a test. `what` is the
// method name for the message.
const Vector3* Vec3(lua_State* L, int i, const char* what) {
  const void* p = LuaBinding::Payload(L, i, ScriptType::Vector3);
  if (!p) luaL_error(L, "invalid arguments to method: Vector3.%s", what);
  return static_cast<const Vector3*>(p);
}

int Vector3Dot(lua_State* L) {
  lua_pushnumber(L, Vector3::Dot(*Vec3(L, 1, "Dot"), *Vec3(L, 2, "Dot")));
  return 1;
}

int Vector3Cross(lua_State* L) {
  const Vector3 r = Vector3::Cross(*Vec3(L, 1, "Cross"), *Vec3(L, 2, "Cross"));
  *static_cast<Vector3*>(NewValue(L, TypeOf(ScriptType::Vector3))) = r;
  return 1;
}

int Vector3Distance(lua_State* L) {
  lua_pushnumber(L, (*Vec3(L, 1, "Distance") - *Vec3(L, 2, "Distance")).magnitude());
  return 1;
}

int Vector3Lerp(lua_State* L) {
  const Vector3 a = *Vec3(L, 1, "Lerp"), b = *Vec3(L, 2, "Lerp");
  const float k = static_cast<float>(luaL_checknumber(L, 3));
  // The factor is held to 0..1, so the result stays between the ends: from (0, 0, 0) to (10, 0,
  // 0), 0.25 gives (2.5, 0, 0) and 2 gives (10, 0, 0).
  const float s = k < 0 ? 0 : k > 1 ? 1 : k;
  *static_cast<Vector3*>(NewValue(L, TypeOf(ScriptType::Vector3))) = a + (b - a) * s;
  return 1;
}

int QuaternionEuler(lua_State* L) {
  float x = 0, y = 0, z = 0;
  // Takes either one Vector3 of angles or three numbers; with numbers all three are required.
  if (const void* p = LuaBinding::Payload(L, 1, ScriptType::Vector3)) {
    const Vector3 v = *static_cast<const Vector3*>(p);
    x = v.x, y = v.y, z = v.z;
  } else {
    x = static_cast<float>(luaL_checknumber(L, 1));
    y = static_cast<float>(luaL_checknumber(L, 2));
    z = static_cast<float>(luaL_checknumber(L, 3));
  }
  *static_cast<Quaternion*>(NewValue(L, TypeOf(ScriptType::Quaternion))) = Quaternion::Euler(x, y, z);
  return 1;
}

// `table` must be an absolute stack index: the closure is pushed before the field is set, and a
// relative index would then point one slot off. The row travels as upvalue 1, where the
// metamethods read it.
void SetClosure(lua_State* L, int table, const char* name, lua_CFunction fn, const ValueType* t) {
  lua_pushlightuserdata(L, const_cast<ValueType*>(t));
  lua_pushcclosure(L, fn, 1);
  lua_setfield(L, table, name);
}

// Constants on the class table, fresh on every read: Vector3.zero.
struct Constant {
  ScriptType kind;
  const char* name;
  float v[4];
};
const Constant CONSTANTS[] = {
    {ScriptType::Vector2, "zero", {0, 0}},
    {ScriptType::Vector2, "one", {1, 1}},
    {ScriptType::Vector2, "up", {0, 1}},
    {ScriptType::Vector2, "right", {1, 0}},
    {ScriptType::Vector3, "zero", {0, 0, 0}},
    {ScriptType::Vector3, "one", {1, 1, 1}},
    {ScriptType::Vector3, "up", {0, 1, 0}},
    {ScriptType::Vector3, "down", {0, -1, 0}},
    {ScriptType::Vector3, "left", {-1, 0, 0}},
    {ScriptType::Vector3, "right", {1, 0, 0}},
    {ScriptType::Vector3, "forward", {0, 0, 1}},
    {ScriptType::Vector3, "back", {0, 0, -1}},
    {ScriptType::Color, "white", {1, 1, 1, 1}},
    {ScriptType::Color, "black", {0, 0, 0, 1}},
    {ScriptType::Color, "clear", {0, 0, 0, 0}},
    {ScriptType::Color, "red", {1, 0, 0, 1}},
    {ScriptType::Color, "green", {0, 1, 0, 1}},
    {ScriptType::Color, "blue", {0, 0, 1, 1}},
    {ScriptType::Quaternion, "identity", {0, 0, 0, 1}},
};

// The __index of the class table's metatable, so it runs only for keys the table itself lacks.
int ClassConstant(lua_State* L) {
  const auto* t = static_cast<const ValueType*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (lua_type(L, 2) == LUA_TSTRING) {
    const char* key = lua_tostring(L, 2);
    for (const Constant& c : CONSTANTS) {
      if (c.kind != t->kind || std::strcmp(c.name, key) != 0) continue;
      // A new value on each read means that a script changing Vector3.zero in place changes its
      // own copy alone.
      void* out = NewValue(L, t);
      for (int i = 0; i < t->count; ++i) Set(t, out, i, c.v[i]);
      return 1;
    }
  }
  // Unlike on an instance, an unknown name gives nil here, so scripts can probe the class table.
  lua_pushnil(L);
  return 1;
}

}  // namespace

// Copies the row's size in bytes from `payload`, which must therefore point to a whole struct of
// that kind. A kind without a row pushes nil.
void LuaPushValue(lua_State* L, ScriptType kind, const void* payload) {
  const ValueType* t = TypeOf(kind);
  if (!t) {
    lua_pushnil(L);
    return;
  }
  std::memcpy(NewValue(L, t), payload, t->size);
}

// The pointer leads into the userdata itself, so it holds only as long as the script value stays
// alive.
const void* LuaToValue(lua_State* L, int index, ScriptType kind) { return LuaBinding::Payload(L, index, kind); }

// Builds three tables per row: the methods, the instance metatable and the global class table.
// Each round starts and ends at the same stack height, with absolute indices kept for the tables
// in use.
void LuaBinding::BindValueTypes(lua_State* L) {
  for (const ValueType& type : TYPES) {
    const ValueType* t = &type;
    lua_newtable(L);  // methods, shared by instances and the class table
    const int methods = lua_gettop(L);
    SetClosure(L, methods, "Clone", &ValueClone, t);
    SetClosure(L, methods, "Set", &ValueSet, t);
    SetClosure(L, methods, "New", &ValueNew, t);
    if (t->kind == ScriptType::Vector3) {
      lua_pushcfunction(L, &Vector3Dot);
      lua_setfield(L, methods, "Dot");
      lua_pushcfunction(L, &Vector3Cross);
      lua_setfield(L, methods, "Cross");
      lua_pushcfunction(L, &Vector3Distance);
      lua_setfield(L, methods, "Distance");
      lua_pushcfunction(L, &Vector3Lerp);
      lua_setfield(L, methods, "Lerp");
    }
    if (t->kind == ScriptType::Quaternion) {
      lua_pushcfunction(L, &QuaternionEuler);
      lua_setfield(L, methods, "Euler");
    }

    lua_newtable(L);  // instance metatable
    const int mt = lua_gettop(L);
    lua_pushboolean(L, 0);  // not the scripts' to read or replace
    lua_setfield(L, mt, "__metatable");
    lua_pushlightuserdata(L, const_cast<ValueType*>(t));
    // ValueIndex alone takes a second upvalue, the methods table, so instances find their methods
    // without going through the global a script might replace.
    lua_pushvalue(L, methods);
    lua_pushcclosure(L, &ValueIndex, 2);
    lua_setfield(L, mt, "__index");
    SetClosure(L, mt, "__newindex", &ValueNewIndex, t);
    SetClosure(L, mt, "__eq", &ValueEq, t);
    SetClosure(L, mt, "__tostring", &ValueToString, t);
    // Rect and the two integer types get no operators at all, so arithmetic works on float parts
    // only. Quaternions get multiplication but no sum, difference, division or negation.
    if (t->kind != ScriptType::Rect && t->kind != ScriptType::RectOffset && t->kind != ScriptType::Position) {
      SetClosure(L, mt, "__mul", &ValueMul, t);
      if (t->kind != ScriptType::Quaternion) {
        SetClosure(L, mt, "__add", &ValueArith<0>, t);
        SetClosure(L, mt, "__sub", &ValueArith<1>, t);
        SetClosure(L, mt, "__div", &ValueDiv, t);
        SetClosure(L, mt, "__unm", &ValueUnm, t);
      }
    }
    lua_pushstring(L, t->name);
    lua_setfield(L, mt, "__name");
    lua_pushlightuserdata(L, &METATABLE_KEYS[IndexOf(t)]);
    lua_pushvalue(L, mt);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pop(L, 1);  // mt stays in the registry

    // The class table: the methods, constants and construction by call.
    lua_getglobal(L, t->name);
    // An existing global table of that name is kept and extended; its entries with the same names
    // as the methods are overwritten.
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushvalue(L, -1);
      lua_setglobal(L, t->name);
    }
    const int cls = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, methods)) {
      // lua_next needs its key back on top for the next step. The stack goes from key, value to
      // key, key, value; the raw set takes the upper two and leaves the key.
      lua_pushvalue(L, -2);
      lua_insert(L, -2);
      lua_rawset(L, cls);
    }
    lua_newtable(L);
    SetClosure(L, lua_gettop(L), "__call", &ValueNew, t);
    SetClosure(L, lua_gettop(L), "__index", &ClassConstant, t);
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, cls);
    // Drops the methods table and everything above it, so the stack does not grow from one type to
    // the next.
    lua_settop(L, methods - 1);
  }
}

}  // namespace skiff
