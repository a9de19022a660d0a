/*
 * Writes a Lua table as protobuf wire bytes by walking the schema's fields and looking each one up
 * in the table. Encode runs the type's hook, Message passes each value found to Field, Field
 * splits maps and lists into single values, and Value writes one of them, calling Message again
 * for nested types. Values travel as Lua stack indexes, while the bytes are appended to the one
 * buffer in mBuf. A false return means the error is in mErr or, after a failed hook, on top of the
 * Lua stack, so callers stop at once and leave the stack alone.
 */
#include "engine/lua/ext/PbEncoder.h"

#include "engine/lua/ext/ExtArgs.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace skiff::pb {

// The sign may stand before or after '#', but a second one is refused as a bad digit. Text with no
// digits, such as "-" or "#", returns false, and `bits` is written only on success.
bool ParseIntegerText(const char* s, size_t n, uint64_t& bits) {
  const char* p = s;
  const char* e = s + n;
  bool negative = false;
  if (p < e && *p == '-') negative = true, ++p;
  if (p < e && *p == '#') ++p;
  if (!negative && p < e && *p == '-') negative = true, ++p;
  uint64_t base = 10;
  if (e - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) base = 16, p += 2;
  if (p == e) return false;
  uint64_t v = 0;
  for (; p < e; ++p) {
    char c = *p;
    uint64_t d = c >= '0' && c <= '9'                     ? uint64_t(c - '0')
                 : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? uint64_t((c | 0x20) - 'a' + 10)
                                                          : 99;
    // Tests for overflow before multiplying. With v = 1844674407370955161 in base 10, a next digit
    // of 5 gives exactly 2^64-1 and passes, while 6 is refused. The digit test also rejects 'a' to
    // 'f' in decimal text.
    if (d >= base || v > (UINT64_MAX - d) / base) return false;
    v = v * base + d;
  }
  // Negative values are kept in two's complement, so "-1" gives 64 one bits.
  bits = negative ? uint64_t(0) - v : v;
  return true;
}

bool PbEncoder::Fail(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(mErr.text, sizeof(mErr.text), fmt, ap);
  va_end(ap);
  return false;
}

bool PbEncoder::Expected(const PbField& f, const char* what, int value) {
  return Fail("%s expected for field '%s', got %s", what, f.name.c_str(), luaL_typename(L, value));
}

bool PbEncoder::Put(const void* bytes, size_t n) {
  if (!mBuf->Reserve(n)) return Fail("not enough memory");
  std::memcpy(mBuf->data + mBuf->size, bytes, n);
  mBuf->size += n;
  return true;
}

bool PbEncoder::PutVarint(uint64_t v) {
  // A 64-bit varint takes at most 10 bytes, so that much room is made before its real size is
  // known.
  if (!mBuf->Reserve(10)) return Fail("not enough memory");
  mBuf->size = size_t(WriteVarint(mBuf->data + mBuf->size, v) - mBuf->data);
  return true;
}

// A length prefix is written after the body: one byte is kept for it and
// the body moves up when its length needs more.
bool PbEncoder::BeginLength(size_t& at) {
  if (!mBuf->Reserve(1)) return Fail("not enough memory");
  // Kept as an offset, not a pointer, so it still holds if the buffer's storage moves while the
  // body is written.
  at = mBuf->size;
  mBuf->data[mBuf->size++] = 0;
  return true;
}

bool PbEncoder::EndLength(size_t at) {
  // The body starts one byte after `at`. A length of 300 needs a two-byte varint, so the body
  // moves up by one and the size grows by one before the prefix is written over the gap.
  size_t length = mBuf->size - at - 1;
  int width = VarintSize(length);
  if (width > 1) {
    if (!mBuf->Reserve(size_t(width - 1))) return Fail("not enough memory");
    std::memmove(mBuf->data + at + width, mBuf->data + at + 1, length);
    mBuf->size += size_t(width - 1);
  }
  WriteVarint(mBuf->data + at, length);
  return true;
}

// Lets a Lua function registered under the type's name replace the value before it is written.
// Without a hook, or when it returns nil, `value` and the stack stay as they were.
bool PbEncoder::Hook(const PbType* type, int& value) {
  if (!mCtx->options.encodeHooks) return true;
  lua_rawgeti(L, mEnv, ENV_ENCODE_HOOKS);
  lua_rawgeti(L, mStrings, type->nameStr);
  lua_rawget(L, -2);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 2);
    return true;
  }
  lua_pushvalue(L, value);
  if (lua_pcall(L, 1, 1, 0) != 0) {
    // The Lua error value stays on top of the stack as the error, so nothing may be popped on the
    // way out.
    mErr.onStack = true;
    return false;
  }
  if (lua_isnil(L, -1)) {
    lua_pop(L, 2);
    return true;
  }
  // Drops the hooks table from under the result and points `value` at the replacement, which stays
  // on the stack until a caller's lua_settop removes it.
  lua_remove(L, -2);
  value = lua_gettop(L);
  return true;
}

bool PbEncoder::Encode(const PbType* type, int table) {
  // Message lowers the depth only on success, so each call starts again from zero.
  mDepth = 0;
  int top = lua_gettop(L);
  int value = table;
  if (!Hook(type, value)) return false;
  if (!lua_istable(L, value))
    return Fail("table expected for message '%s', got %s", type->name.c_str(), luaL_typename(L, value));
  if (!Message(type, value)) return false;
  lua_settop(L, top);
  return true;
}

bool PbEncoder::Message(const PbType* t, int table) {
  if (mDepth >= MAX_DEPTH)
    return Fail("message nesting too deep (more than %d levels) in '%s'", MAX_DEPTH, t->name.c_str());
  // Nested messages, hooks and copies all hold stack slots while their parents are still being
  // written, so each level reserves its own.
  if (!lua_checkstack(L, 16)) return Fail("not enough Lua stack in '%s'", t->name.c_str());
  ++mDepth;
  for (uint32_t i : t->order()) {
    const PbField& f = t->fields[i];
    lua_rawgeti(L, mStrings, f.nameStr);
    // A raw lookup, so a value that only a metatable's __index would supply counts as absent and
    // is not written.
    lua_rawget(L, table);
    int v = lua_gettop(L);
    if (!lua_isnil(L, v) && !Field(f, v)) return false;
    // Removes the value with anything a hook or a string copy left above it.
    lua_settop(L, v - 1);
  }
  --mDepth;
  return true;
}

bool PbEncoder::Field(const PbField& f, int v) {
  if (f.label != LABEL_REPEATED) {
    if (f.implicitPresence && !mCtx->options.encodeDefaults && IsZero(f, v)) return true;
    return Value(f, v, true);
  }
  if (!lua_istable(L, v)) return Expected(f, "table", v);
  int top = lua_gettop(L);
  if (f.isMap) {
    const PbField* kf = f.sub->FieldByNumber(1);
    const PbField* vf = f.sub->FieldByNumber(2);
    lua_pushnil(L);
    // Each pair becomes a nested message with the key as field 1 and the value as field 2. An
    // empty map writes nothing.
    while (lua_next(L, v)) {
      size_t at = 0;
      if (!PutTag(f.number, WIRE_LEN) || !BeginLength(at)) return false;
      if (!Value(*kf, top + 1, true) || !Value(*vf, top + 2, true) || !EndLength(at)) return false;
      // Only the key may remain, because lua_next takes it from the top to find the next pair.
      lua_settop(L, top + 1);
    }
    return true;
  }
  size_t at = 0;
  if (f.packed) {
    // Looks at the first element before writing anything, so an empty packed list leaves no tag
    // and no zero length behind.
    lua_rawgeti(L, v, 1);
    bool empty = lua_isnil(L, -1);
    lua_settop(L, top);
    if (empty) return true;
    if (!PutTag(f.number, WIRE_LEN) || !BeginLength(at)) return false;
  }
  for (int i = 1;; ++i) {
    lua_rawgeti(L, v, i);
    // The list ends at its first nil: {1, nil, 3} writes only 1.
    if (lua_isnil(L, -1)) break;
    if (!Value(f, top + 1, !f.packed)) return false;
    lua_settop(L, top);
  }
  lua_settop(L, top);
  return !f.packed || EndLength(at);
}

namespace {

const char* NonFinite(double d) { return std::isnan(d) ? "nan" : d > 0 ? "inf" : "-inf"; }

}  // namespace

bool PbEncoder::Integer(const PbField& f, int value, uint64_t& bits) {
  int type = lua_type(L, value);
  if (type == LUA_TNUMBER) {
    double d = lua_tonumber(L, value);
    if (!std::isfinite(d)) return Fail("integer expected for field '%s', got %s", f.name.c_str(), NonFinite(d));
    bits = NumberToBits64(d);
    return true;
  }
  if (type == LUA_TSTRING) {
    size_t n;
    const char* s = lua_tolstring(L, value, &n);
    if (ParseIntegerText(s, n, bits)) return true;
    return Fail("integer expected for field '%s', got '%.40s'", f.name.c_str(), s);
  }
  return Expected(f, "number", value);
}

bool PbEncoder::EnumNumber(const PbField& f, int value, int32_t& number) {
  int type = lua_type(L, value);
  if (type == LUA_TNUMBER) {
    double d = lua_tonumber(L, value);
    if (!std::isfinite(d)) return Fail("invalid enum value %s for field '%s'", NonFinite(d), f.name.c_str());
    number = int32_t(uint32_t(NumberToBits64(d)));
    return true;
  }
  if (type != LUA_TSTRING) return Expected(f, "enum name or number", value);
  size_t n;
  const char* s = lua_tolstring(L, value, &n);
  if (f.sub) {
    // Names are tried first, then integer text, so both "5" and "#5" work even when the enum type
    // is not known.
    if (const PbEnumValue* ev = f.sub->ValueByName(std::string_view(s, n))) {
      number = ev->number;
      return true;
    }
  }
  uint64_t bits;
  if (ParseIntegerText(s, n, bits)) {
    number = int32_t(uint32_t(bits));
    return true;
  }
  return Fail("invalid enum value '%.40s' for field '%s'", s, f.name.c_str());
}

// Tells whether a value equals its type's zero as it would be written, so Field can leave it out.
// Values of the wrong Lua type count as nonzero, which sends them on to Value to be reported.
bool PbEncoder::IsZero(const PbField& f, int value) {
  int type = lua_type(L, value);
  uint64_t bits = 1;
  switch (f.type) {
    case T_DOUBLE:
      // Comparing bits keeps -0.0, whose sign bit is set, from being dropped as zero.
      return type == LUA_TNUMBER && DoubleToBits(lua_tonumber(L, value)) == 0;
    case T_FLOAT:
      return type == LUA_TNUMBER && FloatToBits(ext::ToFloat(lua_tonumber(L, value))) == 0;
    case T_BOOL:
      return type == LUA_TBOOLEAN ? !lua_toboolean(L, value) : type == LUA_TNUMBER && lua_tonumber(L, value) == 0;
    case T_STRING:
    case T_BYTES:
      return type == LUA_TSTRING && lua_objlen(L, value) == 0;
    case T_ENUM: {
      int32_t n;
      if (type == LUA_TNUMBER) {
        double d = lua_tonumber(L, value);
        return std::isfinite(d) && uint32_t(NumberToBits64(d)) == 0;  // NaN and infinities fail when written
      }
      if (type != LUA_TSTRING || !f.sub) return false;
      size_t len;
      const char* s = lua_tolstring(L, value, &len);
      const PbEnumValue* ev = f.sub->ValueByName(std::string_view(s, len));
      // An unknown name counts as nonzero, so that Value gets to resolve or refuse it.
      n = ev ? ev->number : 1;
      return n == 0;
    }
    case T_MESSAGE:
    case T_GROUP:
    case 0:
      return false;
    default:
      if (type == LUA_TNUMBER) {
        double d = lua_tonumber(L, value);
        if (!std::isfinite(d)) return false;  // not zero: refused when written
        bits = NumberToBits64(d);
      } else if (type == LUA_TSTRING) {
        size_t len;
        const char* s = lua_tolstring(L, value, &len);
        if (!ParseIntegerText(s, len, bits)) return false;
      }
      // 32-bit types look only at the low half that gets written: 4294967296 in a uint32 field
      // counts as zero.
      return Is64Bit(f.type) ? bits == 0 : uint32_t(bits) == 0;
  }
}

// Writes one value, with its tag only when `tagged` is set, since packed elements share a single
// tag. Type checks come before the tag is put.
bool PbEncoder::Value(const PbField& f, int v, bool tagged) {
  int type = lua_type(L, v);
  uint8_t b[8];
  switch (f.type) {
    case T_DOUBLE:
    case T_FLOAT: {
      if (!lua_isnumber(L, v)) return Expected(f, "number", v);
      double d = lua_tonumber(L, v);
      if (tagged && !PutTag(f.number, f.wire)) return false;
      if (f.type == T_DOUBLE) {
        StoreLE64(b, DoubleToBits(d));
        return Put(b, 8);
      }
      StoreLE32(b, FloatToBits(ext::ToFloat(d)));
      return Put(b, 4);
    }
    case T_BOOL: {
      bool on;
      if (type == LUA_TBOOLEAN)
        on = lua_toboolean(L, v);
      else if (type == LUA_TNUMBER)
        on = lua_tonumber(L, v) != 0;
      else
        return Expected(f, "boolean", v);
      return (!tagged || PutTag(f.number, WIRE_VARINT)) && PutVarint(on ? 1 : 0);
    }
    case T_STRING:
    case T_BYTES: {
      if (type != LUA_TSTRING && type != LUA_TNUMBER) return Expected(f, "string", v);
      if (type == LUA_TNUMBER) {  // convert a copy: the original may be a key lua_next still needs
        lua_pushvalue(L, v);
        v = lua_gettop(L);
      }
      size_t n;
      const char* s = lua_tolstring(L, v, &n);
      return (!tagged || PutTag(f.number, WIRE_LEN)) && PutVarint(n) && Put(s, n);
    }
    case T_ENUM: {
      int32_t n;
      if (f.sub && !Hook(f.sub, v)) return false;
      if (!EnumNumber(f, v, n)) return false;
      return (!tagged || PutTag(f.number, WIRE_VARINT)) && PutVarint(uint64_t(int64_t(n)));
    }
    case T_MESSAGE:
    case T_GROUP: {
      if (!f.sub) return Fail("type '%s' does not exists", f.typeName.c_str());
      if (!Hook(f.sub, v)) return false;
      if (!lua_istable(L, v)) return Expected(f, "table", v);
      // A group is closed by an end tag with the same number instead of carrying a length, so its
      // tags are written whatever `tagged` says.
      if (f.type == T_GROUP) return PutTag(f.number, WIRE_SGROUP) && Message(f.sub, v) && PutTag(f.number, WIRE_EGROUP);
      size_t at = 0;
      return (!tagged || PutTag(f.number, WIRE_LEN)) && BeginLength(at) && Message(f.sub, v) && EndLength(at);
    }
    case 0:
      return Fail("type '%s' does not exists", f.typeName.c_str());
    default:
      break;
  }
  uint64_t bits;
  if (!Integer(f, v, bits)) return false;
  if (tagged && !PutTag(f.number, f.wire)) return false;
  switch (f.type) {
    case T_INT32:
      // Sign-extends to 64 bits as the wire format requires, so -1 takes ten bytes.
      return PutVarint(uint64_t(int64_t(int32_t(uint32_t(bits)))));
    case T_UINT32:
      return PutVarint(uint32_t(bits));
    case T_SINT32:
      // ZigZag keeps small negatives short: -1 becomes 1 and 1 becomes 2.
      return PutVarint(ZigZag32(int32_t(uint32_t(bits))));
    case T_SINT64:
      return PutVarint(ZigZag64(int64_t(bits)));
    case T_FIXED32:
    case T_SFIXED32:
      StoreLE32(b, uint32_t(bits));
      return Put(b, 4);
    case T_FIXED64:
    case T_SFIXED64:
      StoreLE64(b, bits);
      return Put(b, 8);
    default:
      return PutVarint(bits);
  }
}

}  // namespace skiff::pb
