/*
 * Gives Lua the protocol-buffer functions as C closures that share one context userdata through
 * upvalue 1. The environment table of that userdata holds the attached schema state, the hooks,
 * the defaults and the metatables, and functions that need the schema call Begin to put them on
 * the Lua stack. Load, LoadFile and Clear change the schema, then bring the state's Lua string
 * array up to date and drop what was cached from the old schema. Encode and Decode mark the state
 * and their buffers busy while the codec runs, because a hook may call back into this module in
 * the middle of it.
 */
#include "engine/lua/ext/Pb.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "engine/lua/ext/ExtArgs.h"
#include "engine/lua/ext/PbContext.h"
#include "engine/lua/ext/PbDecoder.h"
#include "engine/lua/ext/PbEncoder.h"
#include "engine/lua/ext/PbLowLevel.h"

// Lua errors raised here leave only trivially destructible objects behind:
// schema work that allocates runs in helper functions that catch and return
// before any Lua call can raise.

namespace skiff::pb {

namespace {

// Registry name of the metatable that identifies a state userdata; StateGc and State compare
// against it.
const char* const STATE_META = "skiff.pb.State";
const char* const CONTEXT_META = "skiff.pb.Context";
// The shared encode buffer is dropped after an encode larger than this.
constexpr size_t KEEP_BUFFER = 1 << 20;

// Payload of a state userdata, owning the PbState until StateGc deletes it. A null pointer means
// that construction has not finished or the finaliser has already run.
struct StateBox {
  PbState* state;
};

// Works only inside a closure made with the context as its first upvalue, which is why luaopen_pb
// and the two iterator constructors all put it first.
PbContext* Ctx(lua_State* L) { return static_cast<PbContext*>(lua_touserdata(L, lua_upvalueindex(1))); }

// Returns an absolute stack index, so the environment stays reachable however much is pushed
// later.
int PushEnv(lua_State* L) {
  lua_getfenv(L, lua_upvalueindex(1));
  return lua_gettop(L);
}

// Turns a failed allocation into null, so that no C++ exception crosses Lua's C frames; the caller
// raises the Lua error instead.
PbState* NewPbState() noexcept {
  try {
    return new PbState();
  } catch (...) {
    return nullptr;
  }
}

int StateGc(lua_State* L) {
  auto* box = static_cast<StateBox*>(luaL_checkudata(L, 1, STATE_META));
  delete box->state;
  // Lua code run by a later finaliser can still reach this userdata, and PushState tells from the
  // null that the schema is gone.
  box->state = nullptr;
  return 0;
}

int StateToString(lua_State* L) {
  lua_pushfstring(L, "pb.State: %p", lua_touserdata(L, 1));
  return 1;
}

// Frees only what the shared encode buffer allocated; the context's own memory belongs to Lua and
// goes with the userdata.
int ContextGc(lua_State* L) {
  static_cast<PbContext*>(lua_touserdata(L, 1))->buffer.Free();
  return 0;
}

// Pushes a new, empty state userdata.
PbState* PushNewState(lua_State* L) {
  auto* box = static_cast<StateBox*>(lua_newuserdata(L, sizeof(StateBox)));
  // Cleared before the metatable is attached, because the allocations below may raise or collect
  // and StateGc must then find null instead of an uninitialised pointer.
  box->state = nullptr;
  luaL_getmetatable(L, STATE_META);
  lua_setmetatable(L, -2);
  // The state's environment is the array of schema strings that SyncStrings fills. It needs a
  // table of its own, as a new userdata starts with the environment of the running function.
  lua_newtable(L);
  lua_setfenv(L, -2);
  // Built last, when the userdata can already own it: from here on an error leaves the PbState to
  // the finaliser.
  box->state = NewPbState();
  if (!box->state) luaL_error(L, "not enough memory");
  return box->state;
}

// Pushes the current state, creating one when none is attached.
PbState* PushState(lua_State* L, int env) {
  lua_rawgeti(L, env, ENV_STATE);
  if (!lua_isnil(L, -1)) {
    PbState* s = static_cast<StateBox*>(lua_touserdata(L, -1))->state;
    // The environment can still hold a finalised state while the Lua state is closing and its
    // finalisers run Lua code.
    if (!s) luaL_error(L, "pb state was collected");
    return s;
  }
  lua_pop(L, 1);
  PbState* s = PushNewState(L);
  // One copy is stored in the environment, the other stays on the stack for the caller, as in the
  // branch above that finds a state.
  lua_pushvalue(L, -1);
  lua_rawseti(L, env, ENV_STATE);
  return s;
}

// Copies the schema's new strings into the state's Lua array.
void SyncStrings(lua_State* L, int stateIndex, PbState* s) {
  // A changed generation means that the strings already copied no longer match the schema's list,
  // so the array is started again from nothing rather than extended.
  if (s->generation != s->schema.generation()) {
    lua_newtable(L);
    lua_setfenv(L, stateIndex);
    s->synced = 0;
    s->generation = s->schema.generation();
  }
  lua_getfenv(L, stateIndex);
  const std::vector<std::string>& strings = s->schema.strings();
  // Only the tail is copied. With synced at 3 and 5 strings in the schema, indices 3 and 4 go to
  // Lua slots 4 and 5, since Lua arrays start at 1.
  while (s->synced < strings.size()) {
    lua_pushlstring(L, strings[s->synced].data(), strings[s->synced].size());
    lua_rawseti(L, -2, int(s->synced + 1));
    ++s->synced;
  }
  lua_pop(L, 1);
}

// Defaults built from a schema go stale when types or options change.
void DropCaches(lua_State* L, int env) {
  // Fresh tables replace the old ones instead of being emptied, so a metatable already attached to
  // a decoded message stays intact.
  lua_newtable(L);
  lua_rawseti(L, env, ENV_CACHED_DEFAULTS);
  lua_newtable(L);
  lua_rawseti(L, env, ENV_METATABLES);
}

// What one call works with. The int members are absolute stack indices and hold only while the
// function keeps those slots in place.
struct Call {
  PbContext* ctx;
  PbState* state;
  int env;
  int stateIndex;
  int strings;
};

// The module environment, the current state and its strings on the stack.
Call Begin(lua_State* L) {
  Call c;
  c.ctx = Ctx(L);
  // Environment, state and string array are pushed in this order on top of the arguments. A
  // function with optional arguments therefore calls lua_settop first; otherwise a missing
  // argument's index would name one of these slots.
  c.env = PushEnv(L);
  c.state = PushState(L, c.env);
  c.stateIndex = lua_gettop(L);
  lua_getfenv(L, c.stateIndex);
  c.strings = lua_gettop(L);
  return c;
}

// The running codec works from the schema's type and field objects, and a hook that loaded or
// cleared types would change them under it.
void CheckIdle(lua_State* L, const Call& c, const char* fn) {
  if (c.state->busy) ext::Fail(L, fn, "cannot change the schema while a decode or encode is running");
}

// Looks up a type that must exist. With `message` set it also refuses enums, which have no fields
// to encode, decode or take defaults from. The pointer belongs to the schema and is good until the
// schema changes.
const PbType* CheckType(lua_State* L, int arg, const Call& c, bool message, const char* fn) {
  size_t n;
  const char* name = ext::CheckString(L, arg, fn, &n);
  const PbType* t = c.state->schema.Find(std::string_view(name, n));
  if (!t) ext::ArgFail(L, arg, fn, "type '%s' does not exists", name);
  if (message && t->kind == PbKind::Enum) ext::ArgFail(L, arg, fn, "type '%s' is an enum", name);
  return t;
}

int Raise(lua_State* L, const PbError& e) {
  // The error value is already on top of the stack and is raised unchanged, so an error object
  // thrown by a hook keeps its type.
  if (e.onStack) return lua_error(L);
  // The text goes through "%s" because it may itself contain percent signs.
  return luaL_error(L, "%s", e.text);
}

const char* KindName(PbKind k) { return k == PbKind::Enum ? "enum" : k == PbKind::Map ? "map" : "message"; }

int PushTypeInfo(lua_State* L, const PbType* t) {
  std::string_view base = t->basename();
  lua_pushlstring(L, t->name.data(), t->name.size());
  lua_pushlstring(L, base.data(), base.size());
  lua_pushstring(L, KindName(t->kind));
  return 3;
}

// Pushes name, number, type, default and label, and for a member of a oneof also the oneof's name
// and index. The result is the number of values, 5 or 7, which the callers return to Lua directly.
int PushFieldInfo(lua_State* L, const Call& c, const PbType* t, const PbField& f) {
  lua_pushlstring(L, f.name.data(), f.name.size());
  lua_pushnumber(L, f.number);
  // A null scalar name means that the field refers to another type, whose own name is then
  // reported.
  if (const char* scalar = ScalarTypeName(f.type))
    lua_pushstring(L, scalar);
  else
    lua_pushlstring(L, f.typeName.data(), f.typeName.size());
  if (f.hasDefault)
    PbDecoder(L, c.ctx, c.strings, c.env).PushDefault(f);
  else
    lua_pushnil(L);
  // Any label but repeated reads as "optional"; a repeated field is "packed" or "repeated"
  // according to its wire form.
  lua_pushstring(L, f.label != LABEL_REPEATED ? "optional" : f.packed ? "packed" : "repeated");
  if (f.oneofIndex < 0) return 5;
  const std::string& oneof = t->oneofs[f.oneofIndex];
  lua_pushlstring(L, oneof.data(), oneof.size());
  lua_pushnumber(L, f.oneofIndex);
  return 7;
}

// ---- schema -----------------------------------------------------------

int Load(lua_State* L) {
  size_t n;
  // This first check rejects a bad argument before Begin can create a state; the pointer it
  // returns is not kept.
  CheckData(L, 1, "pb.load", n);
  Call c = Begin(L);
  CheckIdle(L, c, "pb.load");
  const uint8_t* data = CheckData(L, 1, "pb.load", n);  // after Begin's allocations: no finaliser moves it now
  size_t pos = 0;
  bool ok = c.state->schema.Load(data, n, pos);
  if (ok) {
    // Strings first, then caches: after this the next encode or decode finds every schema string
    // in Lua and rebuilds its defaults from the new types.
    SyncStrings(L, c.stateIndex, c.state);
    DropCaches(L, c.env);
  }
  // Bad data is reported by false and the parser's position, not by a Lua error.
  lua_pushboolean(L, ok);
  lua_pushnumber(L, double(pos));
  return 2;
}

// 1 loaded, 0 bad data, -1 unreadable file.
int LoadFromFile(PbSchema& schema, const char* path, size_t& pos) noexcept {
  try {
    // The unique_ptr closes the file on each way out, including a throw from append or from the
    // schema.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), &std::fclose);
    if (!file) return -1;
    std::string data;
    char chunk[1 << 14];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), file.get())) > 0) data.append(chunk, n);
    // fread returns 0 both at the end and on failure, so the error flag decides whether the data
    // is complete.
    if (std::ferror(file.get())) return -1;
    return schema.Load(reinterpret_cast<const uint8_t*>(data.data()), data.size(), pos) ? 1 : 0;
  } catch (...) {
    // An exception, such as one for lack of memory, counts as bad data at position 0.
    pos = 0;
    return 0;
  }
}

int LoadFile(lua_State* L) {
  const char* path = ext::CheckString(L, 1, "pb.loadfile");
  Call c = Begin(L);
  CheckIdle(L, c, "pb.loadfile");
  size_t pos = 0;
  int result = LoadFromFile(c.state->schema, path, pos);
  if (result == 1) {
    SyncStrings(L, c.stateIndex, c.state);
    DropCaches(L, c.env);
  }
  lua_pushboolean(L, result == 1);
  lua_pushnumber(L, double(pos));
  // A file that could not be read adds a third result, the message; bad content gives only false
  // and the position.
  if (result >= 0) return 2;
  lua_pushfstring(L, "cannot open file '%s'", path);
  return 3;
}

// Removes a whole type when `field` is null, else just that field. Exceptions end here as false,
// so none reaches Lua.
bool Remove(PbSchema& schema, std::string_view type, const char* field, size_t fieldLen) noexcept {
  try {
    if (!field) return schema.Remove(type);
    return schema.RemoveField(type, std::string_view(field, fieldLen));
  } catch (...) {
    return false;
  }
}

int Clear(lua_State* L) {
  int nargs = lua_gettop(L);
  // Fixes the two argument slots, so that an absent field name reads as nil and not as the
  // environment pushed by Begin.
  lua_settop(L, 2);
  Call c = Begin(L);
  CheckIdle(L, c, "pb.clear");
  // pb.clear() and pb.clear(nil) both empty the whole schema.
  if (nargs == 0 || lua_isnil(L, 1)) {
    c.state->schema.Clear();
  } else {
    size_t n, fn = 0;
    const char* type = ext::CheckString(L, 1, "pb.clear", &n);
    const char* field = lua_isnoneornil(L, 2) ? nullptr : ext::CheckString(L, 2, "pb.clear", &fn);
    // The result is dropped: a name that was not found is no error to the caller.
    Remove(c.state->schema, std::string_view(type, n), field, fn);
  }
  SyncStrings(L, c.stateIndex, c.state);
  DropCaches(L, c.env);
  return 0;
}

// ---- encode / decode --------------------------------------------------

int Encode(lua_State* L) {
  const char* fn = "pb.encode";
  // Tested before lua_settop, which would make a missing value look like an explicit nil.
  if (lua_gettop(L) < 2) ext::ArgFail(L, 2, fn, "value expected");
  lua_settop(L, 3);  // what Begin pushes goes above the arguments
  Call c = Begin(L);
  const PbType* t = CheckType(L, 1, c, true, fn);
  PbBuffer* target = nullptr;
  if (!lua_isnil(L, 3)) {
    target = TestBuffer(L, 3);
    if (!target) ext::TypeFail(L, 3, fn, "pb.Buffer");
    // A hook could pass the buffer that the outer call is writing to, and two messages would then
    // mix in it.
    if (target->busy) ext::ArgFail(L, 3, fn, "the buffer is in use by another encode or decode");
  }
  PbBuffer* buf = target;
  if (target) {
    target->busy = true;
  } else if (c.ctx->bufferBusy) {  // an encode hook encodes: use a buffer of its own
    buf = static_cast<PbBuffer*>(lua_newuserdata(L, sizeof(PbBuffer)));
    // Constructed before it gets its metatable, so the finaliser never sees raw memory.
    new (buf) PbBuffer();
    luaL_getmetatable(L, BUFFER_META);
    lua_setmetatable(L, -2);
  } else {
    buf = &c.ctx->buffer;
    c.ctx->bufferBusy = true;
  }
  // A caller's buffer is appended to, the others start empty. If the target holds 10 bytes, start
  // is 10 and a failed encode cuts it back to 10.
  size_t start = buf->size = target ? target->size : 0;
  // A counter, not a flag, because calls nest through hooks: the inner one ending must not make
  // the state look idle to the outer one.
  ++c.state->busy;
  PbEncoder encoder(L, c.ctx, buf, c.strings, c.env);
  bool ok = encoder.Encode(t, 2);
  // The marks are taken back before the error is raised, since Raise does not return and would
  // leave the state and buffers locked.
  --c.state->busy;
  if (buf == &c.ctx->buffer) c.ctx->bufferBusy = false;
  if (target) {
    target->busy = false;
    if (!ok) target->size = start;  // nothing of a failed message stays
  }
  if (!ok) return Raise(L, encoder.error());
  if (target) {
    lua_pushvalue(L, 3);
    return 1;
  }
  // Lua copies the bytes here, so the buffer can be reused or freed right after.
  lua_pushlstring(L, reinterpret_cast<const char*>(buf->data), buf->size);
  buf->size = 0;
  // One message over 1 MiB would otherwise hold its memory for the life of the context.
  if (buf->cap > KEEP_BUFFER) buf->Free();
  return 1;
}

int Decode(lua_State* L) {
  const char* fn = "pb.decode";
  lua_settop(L, 3);
  Call c = Begin(L);
  const PbType* t = CheckType(L, 1, c, true, fn);
  size_t n = 0;
  const uint8_t* data = nullptr;
  // With nil for the data, the decoder gets null and length 0, and `fill` tells it that there is
  // no message to read.
  bool fill = lua_isnil(L, 2);
  PbBuffer* source = nullptr;
  if (!fill) {
    // Called for its check of the argument alone; n is set again when the bytes are really taken.
    CheckData(L, 2, fn, n);
    source = TestBuffer(L, 2);
    // Reading while an encode writes could see half a message or memory moved by growth.
    if (source && source->busy) ext::ArgFail(L, 2, fn, "the buffer is in use by an encode");
  }
  int table;
  if (!lua_isnil(L, 3)) {
    ext::CheckType(L, 3, fn, LUA_TTABLE);
    // A table given by the caller is filled in place and is also the result.
    table = 3;
  } else {
    lua_createtable(L, 0, int(t->fields.size()));
    table = lua_gettop(L);
  }
  // The bytes are taken after the last allocation before decoding: a
  // finaliser it ran may have changed the source. While decoding, a buffer
  // refuses changes and a slice's string stays on the stack.
  if (!fill) {
    data = CheckData(L, 2, fn, n);
    if (TestSlice(L, 2)) {
      lua_getfenv(L, 2);
      lua_rawgeti(L, -1, 1);
    }
  }
  if (source) source->busy = true;
  // Keeps hooks from changing the schema while `t` and its fields are in use.
  ++c.state->busy;
  PbDecoder decoder(L, c.ctx, c.strings, c.env);
  bool ok = decoder.Decode(t, data, n, table, fill);
  --c.state->busy;
  if (source) source->busy = false;
  if (!ok) return Raise(L, decoder.error());
  lua_pushvalue(L, table);
  return 1;
}

// The message named by the string at `idx`, else null (a format string).
const PbType* MessageNamed(lua_State* L, int idx) {
  // Numbers are not accepted here although Lua would convert them, so the caller's own argument
  // check deals with them.
  if (lua_type(L, idx) != LUA_TSTRING) return nullptr;
  size_t n;
  const char* name = lua_tolstring(L, idx, &n);
  int top = lua_gettop(L);
  Call c = Begin(L);
  const PbType* t = c.state->schema.Find(std::string_view(name, n));
  // Removes what Begin pushed, because Pack and Unpack count their arguments from the stack top.
  // The name remains valid, as its string is still at `idx`.
  lua_settop(L, top);
  return t && t->kind != PbKind::Enum ? t : nullptr;
}

// The index in t->fields of the field with the smallest number above `after`.
int NextField(const PbType* t, int32_t after) {
  int best = -1;
  for (size_t i = 0; i < t->fields.size(); ++i) {
    int32_t n = t->fields[i].number;
    // Picks the smallest number still above `after`. For fields declared as 3, 1, 7, starting at 0
    // gives 1, then 3, then 7, then -1, which ends the callers' loops.
    if (n > after && (best < 0 || n < t->fields[size_t(best)].number)) best = int(i);
  }
  return best;
}

// pb.pack(type, v1, v2, ...): a message from its field values in field-number
// order; pb.pack(fmt, ...): buffer.pack's bytes as a string.
int Pack(lua_State* L) {
  if (const PbType* t = MessageNamed(L, 1)) {
    int nargs = lua_gettop(L);
    lua_createtable(L, 0, int(t->fields.size()));
    int arg = 2;
    // Ends at whichever runs out first: fields beyond the given values stay unset, and values
    // beyond the fields are ignored.
    for (int i = NextField(t, 0); i >= 0 && arg <= nargs; i = NextField(t, t->fields[size_t(i)].number)) {
      const std::string& name = t->fields[size_t(i)].name;
      lua_pushlstring(L, name.data(), name.size());
      lua_pushvalue(L, arg++);
      lua_rawset(L, -3);
    }
    // The table takes the place of the first value and the rest is cut off, which leaves the
    // (type, value) arguments that Encode expects, with no target buffer.
    lua_replace(L, 2);
    lua_settop(L, 2);
    return Encode(L);
  }
  ext::CheckString(L, 1, "pb.pack");
  PushNewBuffer(L);  // freed by its finaliser if packing raises
  auto* b = static_cast<PbBuffer*>(lua_touserdata(L, -1));
  PackInto(L, b, 1, "pb.pack");
  lua_pushlstring(L, reinterpret_cast<const char*>(b->data), b->size);
  b->Free();
  return 1;
}

// pb.unpack(data, type): the message's field values in field-number order;
// pb.unpack(data, fmt, ...): slice.unpack's values.
int Unpack(lua_State* L) {
  if (const PbType* t = MessageNamed(L, 2)) {
    lua_settop(L, 2);
    lua_insert(L, 1);  // type, data
    // Called as a plain function on the same stack: it raises on failure, else leaves the message
    // table on top.
    Decode(L);
    int table = lua_gettop(L);
    int count = 0;
    for (int i = NextField(t, 0); i >= 0; i = NextField(t, t->fields[size_t(i)].number)) {
      // A C function is only promised a small number of free slots, and each field adds one
      // result.
      if (!lua_checkstack(L, 2)) ext::Fail(L, "pb.unpack", "too many fields");
      const std::string& name = t->fields[size_t(i)].name;
      lua_pushlstring(L, name.data(), name.size());
      // A raw read gives nil for a field that is absent, without consulting any defaults
      // metatable, and the nil keeps the later values in their places.
      lua_rawget(L, table);
      ++count;
    }
    return count;
  }
  ext::CheckString(L, 2, "pb.unpack");
  size_t n;
  CheckData(L, 1, "pb.unpack", n);
  PushNewSlice(L, 1);
  lua_replace(L, 1);
  return UnpackFrom(L, TestSlice(L, 1), 2, "pb.unpack");
}

// ---- reflection -------------------------------------------------------

int Type(lua_State* L) {
  size_t n;
  const char* name = ext::CheckString(L, 1, "pb.type", &n);
  Call c = Begin(L);
  const PbType* t = c.state->schema.Find(std::string_view(name, n));
  return t ? PushTypeInfo(L, t) : 0;
}

int TypesStep(lua_State* L) {
  Call c = Begin(L);
  // The position lives in upvalue 3, so the values that the for loop passes to the iterator are
  // ignored.
  int i = int(lua_tointeger(L, lua_upvalueindex(3)));
  while (true) {
    lua_rawgeti(L, lua_upvalueindex(2), ++i);
    // Returning nothing gives the for loop a nil, which ends it.
    if (lua_isnil(L, -1)) return 0;
    size_t n;
    const char* name = lua_tolstring(L, -1, &n);
    const PbType* t = c.state->schema.Find(std::string_view(name, n));
    lua_pop(L, 1);
    if (!t) continue;  // removed since the loop began
    // Stores the slot just used, so the next call begins after it and skipped names are not tried
    // again.
    lua_pushinteger(L, i);
    lua_replace(L, lua_upvalueindex(3));
    return PushTypeInfo(L, t);
  }
}

int Types(lua_State* L) {
  Call c = Begin(L);
  // Upvalue 1 of the iterator must be the context again, or Begin would fail inside TypesStep.
  lua_pushvalue(L, lua_upvalueindex(1));
  // The names are copied up front: the loop body may load or remove types, which an iterator into
  // the schema's own container might not survive.
  lua_createtable(L, int(c.state->schema.types().size()), 0);
  int i = 0;
  for (const auto& entry : c.state->schema.types()) {
    const std::string& name = entry.second->name;
    lua_pushlstring(L, name.data(), name.size());
    lua_rawseti(L, -2, ++i);
  }
  lua_pushinteger(L, 0);
  lua_pushcclosure(L, TypesStep, 3);
  return 1;
}

int Field(lua_State* L) {
  lua_settop(L, 2);
  Call c = Begin(L);
  const PbType* t = CheckType(L, 1, c, false, "pb.field");
  const PbField* f = nullptr;
  if (lua_type(L, 2) == LUA_TNUMBER) {
    double d = lua_tonumber(L, 2);
    // The range test also turns away NaN and keeps the conversion to uint32_t defined.
    if (d >= 1 && d <= MAX_FIELD_NUMBER) f = t->FieldByNumber(uint32_t(d));
  } else {
    size_t n;
    const char* name = ext::CheckString(L, 2, "pb.field", &n);
    f = t->FieldByName(std::string_view(name, n));
  }
  return f ? PushFieldInfo(L, c, t, *f) : 0;
}

int FieldsStep(lua_State* L) {
  Call c = Begin(L);
  size_t n;
  const char* name = lua_tolstring(L, lua_upvalueindex(2), &n);
  // Looked up by name at each step, as the loop body may have removed the type or attached another
  // state; the loop then simply ends.
  const PbType* t = c.state->schema.Find(std::string_view(name, n));
  size_t i = size_t(lua_tointeger(L, lua_upvalueindex(3)));
  if (!t || i >= t->fields.size()) return 0;
  // The stored index is zero-based and names the next field: it starts at 0 and is 1 after the
  // first step.
  lua_pushinteger(L, lua_Integer(i + 1));
  lua_replace(L, lua_upvalueindex(3));
  return PushFieldInfo(L, c, t, t->fields[i]);
}

int Fields(lua_State* L) {
  Call c = Begin(L);
  const PbType* t = CheckType(L, 1, c, false, "pb.fields");
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushlstring(L, t->name.data(), t->name.size());
  lua_pushinteger(L, 0);
  lua_pushcclosure(L, FieldsStep, 3);
  return 1;
}

int TypeFmt(lua_State* L) {
  static const char* const PAIRS[][2] = {
      {"double", "F"},   {"float", "f"},    {"int64", "I"},  {"uint64", "U"}, {"int32", "i"},   {"fixed64", "X"},
      {"fixed32", "x"},  {"bool", "b"},     {"string", "s"}, {"bytes", "s"},  {"uint32", "u"},  {"enum", "v"},
      {"sfixed32", "y"}, {"sfixed64", "Y"}, {"sint32", "j"}, {"sint64", "J"}, {"message", "s"}, {"group", "s"},
  };
  // Letters searched before PAIRS in the letter-to-name direction: "v" gives "uint64" here, where
  // PAIRS alone would give "enum".
  static const char* const REVERSE[][2] = {{"v", "uint64"}, {"d", "fixed32"}, {"q", "fixed64"}, {"c", "bytes"}};
  const char* name = ext::CheckString(L, 1, "pb.typefmt");
  for (auto& p : PAIRS)
    if (std::strcmp(p[0], name) == 0) return lua_pushstring(L, p[1]), 1;
  // Single characters are taken as format letters only and never reach the type lookup. Where
  // several names share a letter the first pair wins, so "s" gives "string".
  if (std::strlen(name) == 1) {
    for (auto& p : REVERSE)
      if (std::strcmp(p[0], name) == 0) return lua_pushstring(L, p[1]), 1;
    for (auto& p : PAIRS)
      if (std::strcmp(p[1], name) == 0) return lua_pushstring(L, p[0]), 1;
    return 0;
  }
  Call c = Begin(L);
  const PbType* t = c.state->schema.Find(name);
  if (!t) return 0;
  lua_pushstring(L, t->kind == PbKind::Enum ? "v" : "s");
  return 1;
}

int Enum(lua_State* L) {
  lua_settop(L, 2);
  Call c = Begin(L);
  const PbType* t = CheckType(L, 1, c, false, "pb.enum");
  if (t->kind != PbKind::Enum) ext::ArgFail(L, 1, "pb.enum", "type '%s' is not an enum", t->name.c_str());
  if (lua_type(L, 2) == LUA_TNUMBER) {
    double d = lua_tonumber(L, 2);
    // The range spans both the signed and the unsigned reading of 32 bits; the casts below then
    // bring the value to int32_t, the type enum numbers are looked up by.
    if (!(d >= -2147483648.0 && d < 4294967296.0)) return 0;  // NaN included: no such value
    const PbEnumValue* v = t->ValueByNumber(int32_t(uint32_t(NumberToBits64(d))));
    if (!v) return 0;
    lua_pushlstring(L, v->name.data(), v->name.size());
    return 1;
  }
  size_t n;
  const char* name = ext::CheckString(L, 2, "pb.enum", &n);
  const PbEnumValue* v = t->ValueByName(std::string_view(name, n));
  if (!v) return 0;
  lua_pushnumber(L, v->number);
  return 1;
}

int Defaults(lua_State* L) {
  int nargs = lua_gettop(L);
  lua_settop(L, 2);
  const char* name = ext::CheckString(L, 1, "pb.defaults");
  Call c = Begin(L);
  bool map = std::strcmp(name, "*map") == 0;
  if (map || std::strcmp(name, "*array") == 0) {
    int slot = map ? ENV_MAP_MT : ENV_ARRAY_MT;
    // The count tells a call that only reads from one that passes nil to remove the metatable.
    if (nargs >= 2) {
      if (!lua_isnil(L, 2)) ext::CheckType(L, 2, "pb.defaults", LUA_TTABLE);
      lua_pushvalue(L, 2);
      lua_rawseti(L, c.env, slot);
      (map ? c.ctx->hasMapMt : c.ctx->hasArrayMt) = !lua_isnil(L, 2);
    }
    lua_rawgeti(L, c.env, slot);
    return 1;
  }
  const PbType* t = CheckType(L, 1, c, true, "pb.defaults");
  if (nargs >= 2) {
    if (!lua_isnil(L, 2)) ext::CheckType(L, 2, "pb.defaults", LUA_TTABLE);
    // The user's defaults are stored under the type's full name, and the metatable cached for that
    // type is removed so that it is built anew from them.
    lua_rawgeti(L, c.env, ENV_USER_DEFAULTS);
    lua_pushlstring(L, t->name.data(), t->name.size());
    lua_pushvalue(L, 2);
    lua_rawset(L, -3);
    lua_rawgeti(L, c.env, ENV_METATABLES);
    lua_pushlstring(L, t->name.data(), t->name.size());
    lua_pushnil(L);
    lua_rawset(L, -3);
  }
  PbDecoder(L, c.ctx, c.strings, c.env).PushDefaults(t);
  return 1;
}

int HookIn(lua_State* L, int slot) {
  // Taken before lua_settop: one argument only queries the hook, while an explicit nil as the
  // second removes it.
  int nargs = lua_gettop(L);
  lua_settop(L, 2);
  Call c = Begin(L);
  const char* fn = slot == ENV_HOOKS ? "pb.hook" : "pb.encode_hook";
  const PbType* t = CheckType(L, 1, c, slot == ENV_HOOKS, fn);
  if (nargs >= 2 && !lua_isnil(L, 2)) ext::CheckType(L, 2, fn, LUA_TFUNCTION);
  lua_rawgeti(L, c.env, slot);
  int hooks = lua_gettop(L);
  lua_pushlstring(L, t->name.data(), t->name.size());
  // The old hook is read before the new one is stored and is the result of the call, so a caller
  // can put it back later.
  lua_rawget(L, hooks);
  if (nargs >= 2) {
    lua_pushlstring(L, t->name.data(), t->name.size());
    lua_pushvalue(L, 2);
    lua_rawset(L, hooks);
  }
  return 1;
}

int Hook(lua_State* L) { return HookIn(L, ENV_HOOKS); }
int EncodeHook(lua_State* L) { return HookIn(L, ENV_ENCODE_HOOKS); }

// ---- options and states -----------------------------------------------

int Option(lua_State* L) {
  const char* name = ext::CheckString(L, 1, "pb.option");
  if (!SetOption(Ctx(L)->options, name)) ext::ArgFail(L, 1, "pb.option", "invalid option '%s'", name);
  // Options influence the defaults that are built, so cached ones must not outlive the change.
  DropCaches(L, PushEnv(L));
  return 0;
}

int State(lua_State* L) {
  int nargs = lua_gettop(L);
  lua_settop(L, 1);
  int env = PushEnv(L);
  // Without an argument the current state is returned, and created if none is attached. An
  // explicit nil detaches it, and the next call that needs a state makes a new one.
  if (nargs == 0) {
    PushState(L, env);
    return 1;
  }
  if (!lua_isnil(L, 1)) {
    // lua_getmetatable pushes nothing when there is no metatable, so the pop of two values below
    // belongs to the success case alone.
    bool ok = lua_type(L, 1) == LUA_TUSERDATA && lua_getmetatable(L, 1);
    if (ok) {
      luaL_getmetatable(L, STATE_META);
      ok = lua_rawequal(L, -1, -2);
      lua_pop(L, 2);
    }
    if (!ok) ext::TypeFail(L, 1, "pb.state", "pb.State");
  }
  // The previous state, or nil, is fetched before it is overwritten and becomes the result, which
  // lets a caller switch back.
  lua_rawgeti(L, env, ENV_STATE);
  lua_pushvalue(L, 1);
  lua_rawseti(L, env, ENV_STATE);
  DropCaches(L, env);
  return 1;
}

int ToHex(lua_State* L) {
  size_t n;
  // The string stays on the stack below the luaL_Buffer's pieces, which keeps `s` valid through
  // the loop.
  PushDataString(L, 1, "pb.tohex");
  const auto* s = reinterpret_cast<const uint8_t*>(lua_tolstring(L, -1, &n));
  static const char DIGITS[] = "0123456789ABCDEF";
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (size_t i = 0; i < n; ++i) {
    // The separator goes before each byte but the first: the bytes 1 and 171 give "01 AB".
    if (i) luaL_addchar(&b, ' ');
    luaL_addchar(&b, DIGITS[s[i] >> 4]);
    luaL_addchar(&b, DIGITS[s[i] & 15]);
  }
  luaL_pushresult(&b);
  return 1;
}

// Leaves the metatable on the stack for the caller to extend, attach or pop.
void NewMeta(lua_State* L, const char* name, lua_CFunction gc) {
  luaL_newmetatable(L, name);
  lua_pushcfunction(L, gc);
  lua_setfield(L, -2, "__gc");
  // With this field set, getmetatable in Lua returns "pb" and setmetatable is refused, so scripts
  // cannot reach or replace the finaliser.
  lua_pushstring(L, "pb");
  lua_setfield(L, -2, "__metatable");
}

}  // namespace

}  // namespace skiff::pb

extern "C" int luaopen_pb(lua_State* L) {
  using namespace skiff::pb;
  NewMeta(L, STATE_META, StateGc);
  lua_pushcfunction(L, StateToString);
  lua_setfield(L, -2, "__tostring");
  lua_pop(L, 1);
  RegisterLowLevelTypes(L);
  PreloadLowLevel(L);

  auto* ctx = static_cast<PbContext*>(lua_newuserdata(L, sizeof(PbContext)));
  // The context is constructed before ContextGc is attached, for a collection in between would
  // otherwise free an uninitialised buffer.
  new (ctx) PbContext();
  NewMeta(L, CONTEXT_META, ContextGc);
  lua_setmetatable(L, -2);
  lua_createtable(L, ENV_COUNT, 0);
  // These slots are indexed without a nil test later, so they need a table from the start. The
  // state and the two "*map" and "*array" metatable slots stay nil until they are set.
  for (int slot : {ENV_USER_DEFAULTS, ENV_CACHED_DEFAULTS, ENV_METATABLES, ENV_HOOKS, ENV_ENCODE_HOOKS}) {
    lua_newtable(L);
    lua_rawseti(L, -2, slot);
  }
  lua_setfenv(L, -2);
  int context = lua_gettop(L);

  static const luaL_Reg FUNCTIONS[] = {
      {"load", Load},   {"loadfile", LoadFile}, {"clear", Clear}, {"encode", Encode},          {"decode", Decode},
      {"type", Type},   {"types", Types},       {"field", Field}, {"fields", Fields},          {"typefmt", TypeFmt},
      {"enum", Enum},   {"defaults", Defaults}, {"hook", Hook},   {"encode_hook", EncodeHook}, {"option", Option},
      {"state", State}, {"tohex", ToHex},       {"pack", Pack},   {"unpack", Unpack},
  };
  lua_createtable(L, 0, int(sizeof(FUNCTIONS) / sizeof(FUNCTIONS[0])));
  for (const luaL_Reg& r : FUNCTIONS) {
    lua_pushvalue(L, context);
    // Each function carries the context as upvalue 1, which keeps the context alive as long as any
    // of them is.
    lua_pushcclosure(L, r.func, 1);
    lua_setfield(L, -2, r.name);
  }
  lua_remove(L, context);
  return 1;
}
