#include "engine/lua/ext/SprotoCore.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/lua/ext/ExtArgs.h"
#include "engine/lua/ext/SprotoDecoder.h"
#include "engine/lua/ext/SprotoEncoder.h"
#include "engine/lua/ext/SprotoError.h"
#include "engine/lua/ext/SprotoPack.h"
#include "engine/lua/ext/SprotoRegistry.h"
#include "engine/lua/ext/SprotoSchema.h"

// Lua errors are raised only from frames without live C++ objects; the parts
// that own memory (schema loading) run in helpers that catch and report.
namespace skiff {

namespace {

constexpr size_t INITIAL_BUFFER = 4096;
// Scratch buffers up to this size are kept for the next call.
constexpr size_t CACHE_LIMIT = 1 << 20;

// Handles are checked against the registry: a schema handle where a type
// belongs, a type of a released schema or any other pointer is refused.
const SprotoType* CheckType(lua_State* L, int idx, const char* fn) {
  ext::CheckType(L, idx, fn, LUA_TLIGHTUSERDATA);
  auto* type = static_cast<const SprotoType*>(lua_touserdata(L, idx));
  if (!SprotoRegistry::IsType(type)) ext::ArgFail(L, idx, fn, "not a live sproto type");
  return type;
}

SprotoSchema* CheckSchema(lua_State* L, int idx, const char* fn) {
  ext::CheckType(L, idx, fn, LUA_TLIGHTUSERDATA);
  auto* schema = static_cast<SprotoSchema*>(lua_touserdata(L, idx));
  if (!SprotoRegistry::IsAlive(schema)) ext::ArgFail(L, idx, fn, "not a live sproto schema");
  return schema;
}

// A string, or a light userdata pointer followed by its size; returns the
// index of the argument after them. The pointer form cannot be checked
// beyond refusing null and the module's own handles.
int CheckBytes(lua_State* L, int idx, const char* fn, const uint8_t*& data, size_t& size) {
  if (lua_type(L, idx) == LUA_TLIGHTUSERDATA) {
    data = static_cast<const uint8_t*>(lua_touserdata(L, idx));
    size = size_t(ext::CheckInteger(L, idx + 1, fn, 0, int64_t(SprotoEncoder::MAX_MESSAGE)));
    if (!data && size > 0) ext::ArgFail(L, idx, fn, "null pointer");
    if (SprotoRegistry::IsHandle(data)) ext::ArgFail(L, idx, fn, "a sproto handle is not message data");
    return idx + 2;
  }
  ext::CheckType(L, idx, fn, LUA_TSTRING);
  data = reinterpret_cast<const uint8_t*>(lua_tolstring(L, idx, &size));
  if (size > SprotoEncoder::MAX_MESSAGE) ext::ArgFail(L, idx, fn, "message too large");
  return idx + 1;
}

// Runs `body` on the arguments under lua_pcall with `schema` pinned (a
// finaliser run by an allocation inside may release it), then re-raises
// any error once the pin is gone. Returns the body's results.
int Pinned(lua_State* L, SprotoSchema* schema, lua_CFunction body) {
  lua_pushcfunction(L, body);
  lua_insert(L, 1);
  int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
  SprotoRegistry::Unpin(schema);
  if (status != 0) return lua_error(L);
  return lua_gettop(L);
}

// A scratch buffer of at least `size` bytes, left on the stack; the closure's
// upvalue keeps a small one between calls.
uint8_t* Scratch(lua_State* L, size_t size) {
  lua_pushvalue(L, lua_upvalueindex(1));
  if (lua_type(L, -1) == LUA_TUSERDATA && lua_objlen(L, -1) >= size) {
    return static_cast<uint8_t*>(lua_touserdata(L, -1));
  }
  lua_pop(L, 1);
  auto* p = static_cast<uint8_t*>(lua_newuserdata(L, size < INITIAL_BUFFER ? INITIAL_BUFFER : size));
  if (size <= CACHE_LIMIT) {
    lua_pushvalue(L, -1);
    lua_replace(L, lua_upvalueindex(1));
  }
  return p;
}

// Owns the C++ side of loading; reports failure as text.
SprotoSchema* LoadSchema(const uint8_t* data, size_t size, char* error, size_t errorSize) noexcept {
  std::string message;
  auto schema = SprotoSchema::Load(data, size, message);
  if (!schema) {
    std::snprintf(error, errorSize, "%s", message.c_str());
    return nullptr;
  }
  if (!SprotoRegistry::Add(schema.get())) {
    std::snprintf(error, errorSize, "not enough memory");
    return nullptr;
  }
  return schema.release();
}

int NewProto(lua_State* L) {
  const uint8_t* data = nullptr;
  size_t size = 0;
  CheckBytes(L, 1, "sproto.core.newproto", data, size);
  char error[256];
  SprotoSchema* schema = LoadSchema(data, size, error, sizeof error);
  if (!schema) SprotoRaise(L, "sproto: bad schema: %s", error);
  lua_pushlightuserdata(L, schema);
  return 1;
}

int DeleteProto(lua_State* L) {
  ext::CheckType(L, 1, "sproto.core.deleteproto", LUA_TLIGHTUSERDATA);
  SprotoRegistry::Release(static_cast<SprotoSchema*>(lua_touserdata(L, 1)));
  return 0;
}

int DumpProto(lua_State* L) {
  CheckSchema(L, 1, "sproto.core.dumpproto")->Dump(stdout);
  std::fflush(stdout);
  return 0;
}

void PushTypeOrNil(lua_State* L, const SprotoType* type) {
  if (type) {
    lua_pushlightuserdata(L, const_cast<SprotoType*>(type));
  } else {
    lua_pushnil(L);
  }
}

int QueryType(lua_State* L) {
  const SprotoSchema* schema = CheckSchema(L, 1, "sproto.core.querytype");
  size_t len = 0;
  const char* name = ext::CheckString(L, 2, "sproto.core.querytype", &len);
  PushTypeOrNil(L, schema->FindType(std::string_view(name, len)));
  return 1;
}

// (type, table, buffer or nil) -> string, buffer, whether to keep the buffer
int EncodeBody(lua_State* L) {
  const auto* type = static_cast<const SprotoType*>(lua_touserdata(L, 1));
  if (lua_type(L, 3) != LUA_TUSERDATA) {
    lua_settop(L, 2);
    lua_newuserdata(L, INITIAL_BUFFER);
  }
  SprotoEncoder encoder(L, 3);
  encoder.Encode(type, 2);
  lua_pushlstring(L, reinterpret_cast<const char*>(encoder.data()), encoder.size());
  lua_pushvalue(L, 3);
  lua_pushboolean(L, encoder.capacity() <= CACHE_LIMIT);
  return 3;
}

int Encode(lua_State* L) {
  const char* fn = "sproto.core.encode";
  const SprotoType* type = CheckType(L, 1, fn);
  ext::CheckType(L, 2, fn, LUA_TTABLE);
  lua_settop(L, 2);
  // The buffer leaves the upvalue while in use: a nested call from a
  // metamethod then gets its own.
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushnil(L);
  lua_replace(L, lua_upvalueindex(1));
  SprotoSchema* schema = SprotoRegistry::PinOwner(type);
  if (!schema) ext::ArgFail(L, 1, fn, "not a live sproto type");
  Pinned(L, schema, EncodeBody);
  if (lua_toboolean(L, 3)) {
    lua_pushvalue(L, 2);
    lua_replace(L, lua_upvalueindex(1));
  }
  lua_settop(L, 1);
  return 1;
}

// (type, data..., table) -> table, bytes used
int DecodeBody(lua_State* L) {
  const auto* type = static_cast<const SprotoType*>(lua_touserdata(L, 1));
  const uint8_t* data = nullptr;
  size_t size = 0;
  CheckBytes(L, 2, "sproto.core.decode", data, size);
  SprotoDecoder decoder(L);
  const size_t used = decoder.Decode(type, data, size, lua_gettop(L));
  lua_pushnumber(L, static_cast<lua_Number>(used));
  return 2;
}

int Decode(lua_State* L) {
  const char* fn = "sproto.core.decode";
  const SprotoType* type = CheckType(L, 1, fn);
  const uint8_t* data = nullptr;
  size_t size = 0;
  const int next = CheckBytes(L, 2, fn, data, size);
  if (lua_istable(L, next)) {
    lua_settop(L, next);
  } else {
    lua_settop(L, next - 1);
    lua_createtable(L, 0, static_cast<int>(type->fields.size()));
  }
  SprotoSchema* schema = SprotoRegistry::PinOwner(type);
  if (!schema) ext::ArgFail(L, 1, fn, "not a live sproto type");
  return Pinned(L, schema, DecodeBody);
}

int Pack(lua_State* L) {
  const uint8_t* data = nullptr;
  size_t size = 0;
  CheckBytes(L, 1, "sproto.core.pack", data, size);
  uint8_t* out = Scratch(L, SprotoPack::PackBound(size));
  const size_t n = SprotoPack::Pack(data, size, out);
  lua_pushlstring(L, reinterpret_cast<const char*>(out), n);
  return 1;
}

int Unpack(lua_State* L) {
  const uint8_t* data = nullptr;
  size_t size = 0;
  CheckBytes(L, 1, "sproto.core.unpack", data, size);
  size_t n = 0;
  if (!SprotoPack::UnpackedSize(data, size, n)) SprotoRaise(L, "Invalid unpack stream");
  uint8_t* out = Scratch(L, n);
  SprotoPack::Unpack(data, size, out);
  lua_pushlstring(L, reinterpret_cast<const char*>(out), n);
  return 1;
}

// By name: tag, request, response; by tag: name, request, response. The
// response is `true` for `response nil` (a reply without content).
int ProtocolBody(lua_State* L) {
  const auto* schema = static_cast<const SprotoSchema*>(lua_touserdata(L, 1));
  const SprotoProtocol* p = nullptr;
  if (lua_type(L, 2) == LUA_TNUMBER) {
    const lua_Number tag = lua_tonumber(L, 2);
    if (tag == std::floor(tag) && tag >= 0 && tag < 9.2e18) p = schema->FindProtocol(static_cast<int64_t>(tag));
    if (!p) {
      lua_pushnil(L);
      return 1;
    }
    lua_pushlstring(L, p->name.data(), p->name.size());
  } else {
    size_t len = 0;
    const char* name = ext::CheckString(L, 2, "sproto.core.protocol", &len);
    p = schema->FindProtocol(std::string_view(name, len));
    if (!p) {
      lua_pushnil(L);
      return 1;
    }
    lua_pushnumber(L, static_cast<lua_Number>(p->tag));
  }
  PushTypeOrNil(L, p->request);
  if (p->response) {
    PushTypeOrNil(L, p->response);
  } else if (p->confirm) {
    lua_pushboolean(L, 1);
  } else {
    lua_pushnil(L);
  }
  return 3;
}

int Protocol(lua_State* L) {
  const char* fn = "sproto.core.protocol";
  SprotoSchema* schema = CheckSchema(L, 1, fn);
  lua_settop(L, 2);
  if (!SprotoRegistry::Pin(schema)) ext::ArgFail(L, 1, fn, "not a live sproto schema");
  return Pinned(L, schema, ProtocolBody);
}

int SaveProto(lua_State* L) {
  auto* schema = CheckSchema(L, 1, "sproto.core.saveproto");
  const int slot = int(ext::CheckInteger(L, 2, "sproto.core.saveproto", INT32_MIN, INT32_MAX));
  if (!SprotoRegistry::Save(slot, schema)) {
    SprotoRaise(L, "sproto: slot %d outside 0..%d", slot, SprotoRegistry::SLOTS - 1);
  }
  return 0;
}

int LoadProto(lua_State* L) {
  const int slot = int(ext::CheckInteger(L, 1, "sproto.core.loadproto", INT32_MIN, INT32_MAX));
  if (slot < 0 || slot >= SprotoRegistry::SLOTS) {
    SprotoRaise(L, "sproto: slot %d outside 0..%d", slot, SprotoRegistry::SLOTS - 1);
  }
  SprotoSchema* schema = SprotoRegistry::Load(slot);
  if (!schema) SprotoRaise(L, "sproto: slot %d is empty", slot);
  lua_pushlightuserdata(L, schema);
  return 1;
}

int DefaultBody(lua_State* L) {
  SprotoDecoder::PushDefault(L, static_cast<const SprotoType*>(lua_touserdata(L, 1)));
  return 1;
}

int Default(lua_State* L) {
  const SprotoType* type = CheckType(L, 1, "sproto.core.default");
  lua_settop(L, 1);
  SprotoSchema* schema = SprotoRegistry::PinOwner(type);
  if (!schema) ext::ArgFail(L, 1, "sproto.core.default", "not a live sproto type");
  return Pinned(L, schema, DefaultBody);
}

}  // namespace

}  // namespace skiff

extern "C" int luaopen_sproto_core(lua_State* L) {
  static const luaL_Reg FUNCTIONS[] = {
      {"newproto", skiff::NewProto},   {"deleteproto", skiff::DeleteProto}, {"dumpproto", skiff::DumpProto},
      {"querytype", skiff::QueryType}, {"encode", skiff::Encode},           {"decode", skiff::Decode},
      {"pack", skiff::Pack},           {"unpack", skiff::Unpack},           {"protocol", skiff::Protocol},
      {"saveproto", skiff::SaveProto}, {"loadproto", skiff::LoadProto},     {"default", skiff::Default},
  };
  lua_createtable(L, 0, static_cast<int>(sizeof FUNCTIONS / sizeof FUNCTIONS[0]));
  for (const auto& f : FUNCTIONS) {
    lua_pushnil(L);  // upvalue 1: the function's cached buffer
    lua_pushcclosure(L, f.func, 1);
    lua_setfield(L, -2, f.name);
  }
  return 1;
}
