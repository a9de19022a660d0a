/*
 * Decodes protobuf wire bytes into Lua tables, guided by a PbType. Decode starts Message, which
 * reads keys, hands known fields to Field and unknown ones to Skip, then lets Finish add defaults,
 * a metatable and the hook call. Nested messages come back into Message through Field, Value and
 * MapEntry, and share mDepth and mChain. Byte positions are passed from call to call, with nullptr
 * meaning failure and mErr holding the details. Results are built on the Lua stack, and a failed
 * decode can leave half-built values there.
 */
#include "engine/lua/ext/PbDecoder.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

namespace skiff::pb {

namespace {

// A real address for empty input: Message returns its end position, and a null one would read as
// failure.
const uint8_t EMPTY[1] = {0};

const char* WireName(uint32_t wire) {
  static const char* const NAMES[] = {"varint", "64bit", "bytes", "gstart", "gend", "32bit"};
  return wire < 6 ? NAMES[wire] : "unknown";
}

const char* TypeLabel(const PbField& f) {
  if (const char* n = ScalarTypeName(f.type)) return n;
  return f.type == T_ENUM ? "enum" : f.type == T_GROUP ? "group" : "message";
}

bool SignedInt64(uint8_t type) { return type == T_INT64 || type == T_SINT64 || type == T_SFIXED64; }

}  // namespace

// Returns nullptr so that a caller can report and leave in one statement. Text longer than
// mErr.text is cut.
const uint8_t* PbDecoder::Fail(const uint8_t*, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(mErr.text, sizeof(mErr.text), fmt, ap);
  va_end(ap);
  return nullptr;
}

const uint8_t* PbDecoder::Mismatch(const PbField& f, uint32_t wire, const uint8_t* at) {
  return Fail(at, "type mismatch for field '%s' at offset %zu, %s expected for type %s, got %s", f.name.c_str(),
              Offset(at), WireName(f.wire), TypeLabel(f), WireName(wire));
}

bool PbDecoder::Decode(const PbType* type, const uint8_t* data, size_t size, int table, bool fillDefaults) {
  if (!data) data = EMPTY, size = 0;
  mForce = fillDefaults;
  mBase = data;
  // A failed decode returns without undoing its depth increments, so the count restarts here.
  mDepth = 0;
  return Message(type, data, data + size, table, 0) != nullptr;
}

// Reads a length prefix and returns the start of the body, with its end in bodyEnd. The length is
// compared with the bytes left before it is added, so a huge value cannot carry the pointer past
// end: length 5 with 3 bytes left fails.
const uint8_t* PbDecoder::Length(const uint8_t* p, const uint8_t* end, const uint8_t*& bodyEnd) {
  uint64_t n;
  const uint8_t* q = ReadVarint(p, end, n);
  if (!q) return Fail(p, "invalid varint at offset %zu", Offset(p));
  if (n > uint64_t(end - q)) return Fail(p, "un-finished bytes (len %" PRIu64 " at offset %zu)", n, Offset(q));
  bodyEnd = q + n;
  return q;
}

// Here group is the field number whose end-group key must close the message, or 0 when end alone
// bounds it. On success the Lua stack is back at its height on entry.
const uint8_t* PbDecoder::Message(const PbType* t, const uint8_t* p, const uint8_t* end, int table, uint32_t group) {
  // Limits the C recursion and the index used for mChain below.
  if (mDepth >= MAX_DEPTH)
    return Fail(p, "message nesting too deep (more than %d levels) at offset %zu", MAX_DEPTH, Offset(p));
  // Parents keep their values on the Lua stack while a child is read, so each level asks for its
  // own slots.
  if (!lua_checkstack(L, 16)) return Fail(p, "not enough Lua stack at offset %zu", Offset(p));
  mChain[mDepth++] = t;
  // One bit per field for the first 256 fields of the type: index 70 is bit 6 of seen[1].
  // Duplicates do not raise seenCount.
  uint64_t seen[4] = {0, 0, 0, 0};
  size_t seenCount = 0;
  bool closed = group == 0;
  while (p < end) {
    const uint8_t* at = p;
    uint64_t key, number;
    uint32_t wire;
    if (!(p = ReadKey(p, end, key, number, wire))) return nullptr;
    if (wire > WIRE_I32) return Fail(at, "invalid wire type %u at offset %zu", wire, Offset(at));
    if (wire == WIRE_EGROUP) {
      // Field numbers start at 1, so an end-group key never matches the 0 of a message that is not
      // a group.
      if (number != group)
        return Fail(at, "unexpected end of group (field %" PRIu64 ") at offset %zu", number, Offset(at));
      closed = true;
      break;
    }
    const PbField* f = t->FieldByNumber(uint32_t(number));
    // Unknown fields are checked for form and then dropped.
    if (!f) {
      if (!(p = Skip(uint32_t(number), wire, p, end, mDepth))) return nullptr;
      continue;
    }
    size_t i = size_t(f - t->fields.data());
    if (i < 256) {
      uint64_t bit = uint64_t(1) << (i & 63);
      seenCount += (seen[i >> 6] & bit) == 0;
      seen[i >> 6] |= bit;
    }
    if (!(p = Field(*f, key, at, p, end, table))) return nullptr;
  }
  if (!closed) return Fail(end, "un-finished group (field %u) at offset %zu", group, Offset(end));
  // When every field was seen, nullptr spares Finish the search for gaps. A type with more than
  // 256 fields never qualifies, because seenCount stops at 256.
  if (!Finish(t, table, seenCount == t->fields.size() ? nullptr : seen)) return nullptr;
  // Lowered only after Finish, whose cycle test needs t itself in mChain.
  --mDepth;
  return p;
}

const uint8_t* PbDecoder::ReadKey(const uint8_t* p, const uint8_t* end, uint64_t& key, uint64_t& number,
                                  uint32_t& wire) {
  const uint8_t* at = p;
  if (!(p = ReadVarint(p, end, key))) return Fail(at, "invalid varint at offset %zu", Offset(at));
  // Key 26 gives field number 3 and wire type 2.
  number = key >> 3;
  wire = uint32_t(key & 7);
  if (number == 0 || number > MAX_FIELD_NUMBER)
    return Fail(at, "invalid field number %" PRIu64 " at offset %zu", number, Offset(at));
  return p;
}

// Steps over one value whose key was already read. A group has no length prefix, so its records
// are skipped one by one until the end-group key with the same number.
const uint8_t* PbDecoder::Skip(uint32_t number, uint32_t wire, const uint8_t* p, const uint8_t* end, int depth) {
  switch (wire) {
    case WIRE_VARINT: {
      uint64_t v;
      const uint8_t* q = ReadVarint(p, end, v);
      return q ? q : Fail(p, "invalid varint at offset %zu", Offset(p));
    }
    case WIRE_I64:
    case WIRE_I32: {
      size_t n = wire == WIRE_I64 ? 8 : 4;
      if (size_t(end - p) < n) return Fail(p, "un-finished bytes (len %zu at offset %zu)", n, Offset(p));
      return p + n;
    }
    case WIRE_LEN: {
      const uint8_t* e;
      return Length(p, end, e) ? e : nullptr;
    }
    case WIRE_SGROUP:
      // The first call passes mDepth, so unknown groups count against the same limit as messages.
      if (depth >= MAX_DEPTH) return Fail(p, "groups nested too deep at offset %zu", Offset(p));
      while (p < end) {
        const uint8_t* at = p;
        uint64_t key, n;
        uint32_t w;
        if (!(p = ReadKey(p, end, key, n, w))) return nullptr;
        if (w == WIRE_EGROUP) {
          if (n == number) return p;
          return Fail(at, "unexpected end of group (field %" PRIu64 ") at offset %zu", n, Offset(at));
        }
        if (!(p = Skip(uint32_t(n), w, p, end, depth + 1))) return nullptr;
      }
      return Fail(end, "un-finished group (field %u) at offset %zu", number, Offset(end));
    default:
      return Fail(p, "invalid wire type %u at offset %zu", wire, Offset(p));
  }
}

// The two sizes are only hints for the allocation; the table still grows past them.
void PbDecoder::PushContainer(int narr, int nrec, bool map) {
  lua_createtable(L, narr, nrec);
  if (map ? mCtx->hasMapMt : mCtx->hasArrayMt) {
    lua_rawgeti(L, mEnv, map ? ENV_MAP_MT : ENV_ARRAY_MT);
    lua_setmetatable(L, -2);
  }
}

// The run of records with this key starting at p (encoders write repeated
// fields in one run): a new repeated field or map is sized for all of them
// at once instead of growing one element at a time.
int PbDecoder::CountRecords(uint64_t key, const uint8_t* p, const uint8_t* end) {
  // The count is a size hint, so malformed bytes end it without an error and the real read reports
  // them. Three records with key 18 followed by key 24 give 3.
  int n = 0;
  while (p < end && n < (1 << 24)) {
    uint64_t k, v;
    if (!(p = ReadVarint(p, end, k)) || k != key) break;
    ++n;
    switch (k & 7) {
      case WIRE_VARINT:
        p = ReadVarint(p, end, v);
        break;
      case WIRE_I64:
        p = end - p >= 8 ? p + 8 : nullptr;
        break;
      case WIRE_I32:
        p = end - p >= 4 ? p + 4 : nullptr;
        break;
      case WIRE_LEN:
        p = ReadVarint(p, end, v);
        p = p && v <= uint64_t(end - p) ? p + v : nullptr;
        break;
      default:
        return n;  // groups: a guess is enough
    }
    if (!p) break;
  }
  return n;
}

// Pushes the field's array or map, creating it when the table lacks one.
void PbDecoder::GetContainer(const PbField& f, int table, int size, uint64_t key, const uint8_t* at,
                             const uint8_t* end) {
  // A container from an earlier run is reused, so elements separated by other fields still end up
  // in one table.
  lua_rawgeti(L, mStrings, f.nameStr);
  lua_rawget(L, table);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  if (size < 0) size = CountRecords(key, at, end);
  if (f.isMap)
    PushContainer(0, size, true);
  else
    PushContainer(size, 0, false);
  // The new container is stored in the message and also stays on the stack, where the caller fills
  // and pops it.
  lua_rawgeti(L, mStrings, f.nameStr);
  lua_pushvalue(L, -2);
  lua_rawset(L, table);
}

// Stores a field whose key has been read: at is the start of that key and p the byte after it. For
// a repeated field the returned position may lie several records further on.
const uint8_t* PbDecoder::Field(const PbField& f, uint64_t key, const uint8_t* at, const uint8_t* p, const uint8_t* end,
                                int table) {
  uint32_t wire = uint32_t(key & 7);
  const uint8_t* e;
  if (f.label == LABEL_REPEATED) {
    if (wire == WIRE_LEN && f.wire != WIRE_LEN && IsPackable(f.type)) {
      // Packed, whether or not the schema says so: both forms are valid input.
      const uint8_t* q = Length(p, end, e);
      if (!q) return nullptr;
      size_t count = size_t(e - q);
      if (f.wire == WIRE_I32)
        count /= 4;
      else if (f.wire == WIRE_I64)
        count /= 8;
      else {
        // The last byte of a varint is below 0x80, so counting such bytes counts the elements: 96
        // 01 05 holds two.
        count = 0;
        for (const uint8_t* c = q; c < e; ++c) count += *c < 0x80;
      }
      // A very large count gives up preallocation and lets the array grow as elements arrive.
      GetContainer(f, table, count > 1u << 24 ? 0 : int(count), key, at, end);
      if (!Packed(f, q, e, lua_gettop(L))) return nullptr;
      lua_pop(L, 1);
      return e;
    }
    if (wire != f.wire) return Mismatch(f, wire, p);
    // The run of records with this key goes into the container in one go.
    GetContainer(f, table, -1, key, at, end);
    int container = lua_gettop(L);
    // Appending continues after the elements of earlier runs.
    int n = f.isMap ? 0 : int(lua_objlen(L, container));
    while (true) {
      if (f.isMap) {
        const uint8_t* q = Length(p, end, e);
        if (!q || !MapEntry(f, q, e, container)) return nullptr;
        p = e;
      } else {
        if (!(p = Value(f, p, end))) return nullptr;
        lua_rawseti(L, container, ++n);
      }
      // The next key is only peeked at. If it differs or is malformed, p stays before it and
      // Message reads it again, reporting any error.
      uint64_t next;
      const uint8_t* q = p < end ? ReadVarint(p, end, next) : nullptr;
      if (!q || next != key) break;
      p = q;
    }
    lua_pop(L, 1);
    return p;
  }
  if (wire != f.wire) return Mismatch(f, wire, p);
  // The name waits under the value so that the rawset below finds both in order.
  lua_rawgeti(L, mStrings, f.nameStr);
  if (f.type == T_MESSAGE || f.type == T_GROUP) {
    if (!f.sub) return Fail(at, "type '%s' does not exists", f.typeName.c_str());
    // A repeated occurrence merges into the table read so far.
    lua_pushvalue(L, -1);
    lua_rawget(L, table);
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      lua_createtable(L, 0, int(f.sub->fields.size()));
    }
    int sub = lua_gettop(L);
    if (f.type == T_GROUP) {
      if (!(p = Message(f.sub, p, end, sub, uint32_t(f.number)))) return nullptr;
    } else {
      const uint8_t* q = Length(p, end, e);
      if (!q || !Message(f.sub, q, e, sub, 0)) return nullptr;
      p = e;
    }
  } else if (!(p = Value(f, p, end))) {
    return nullptr;
  }
  lua_rawset(L, table);
  // Stores the field's name under the oneof's name, so a script can tell which member was read
  // last.
  if (f.oneofIndex >= 0) {
    lua_rawgeti(L, mStrings, f.oneofStr);
    lua_rawgeti(L, mStrings, f.nameStr);
    lua_rawset(L, table);
  }
  return p;
}

// Appends elements until end. Six bytes of fixed32 store one element and then fail on the two left
// over.
const uint8_t* PbDecoder::Packed(const PbField& f, const uint8_t* p, const uint8_t* end, int array) {
  int n = int(lua_objlen(L, array));
  while (p < end) {
    if (!(p = Value(f, p, end))) return nullptr;
    lua_rawseti(L, array, ++n);
  }
  return p;
}

// Pushes exactly one Lua value on success. Messages and groups get a new table each time, since
// this path serves array elements and map values, while Field merges singular ones itself.
const uint8_t* PbDecoder::Value(const PbField& f, const uint8_t* p, const uint8_t* end) {
  const uint8_t* e;
  switch (f.type) {
    case T_DOUBLE:
    case T_FIXED64:
    case T_SFIXED64:
      if (end - p < 8) return Fail(p, "un-finished bytes (len 8 at offset %zu)", Offset(p));
      if (f.type == T_DOUBLE)
        lua_pushnumber(L, BitsToDouble(LoadLE64(p)));
      else
        PushInt64(LoadLE64(p), f.type == T_SFIXED64);
      return p + 8;
    case T_FLOAT:
    case T_FIXED32:
    case T_SFIXED32: {
      if (end - p < 4) return Fail(p, "un-finished bytes (len 4 at offset %zu)", Offset(p));
      uint32_t v = LoadLE32(p);
      lua_pushnumber(L, f.type == T_FLOAT     ? double(BitsToFloat(v))
                        : f.type == T_FIXED32 ? double(v)
                                              : double(int32_t(v)));
      return p + 4;
    }
    case T_STRING:
    case T_BYTES: {
      const uint8_t* q = Length(p, end, e);
      if (!q) return nullptr;
      lua_pushlstring(L, reinterpret_cast<const char*>(q), size_t(e - q));
      return e;
    }
    case T_MESSAGE: {
      if (!f.sub) return Fail(p, "type '%s' does not exists", f.typeName.c_str());
      const uint8_t* q = Length(p, end, e);
      if (!q) return nullptr;
      lua_createtable(L, 0, int(f.sub->fields.size()));
      return Message(f.sub, q, e, lua_gettop(L), 0) ? e : nullptr;
    }
    case T_GROUP:
      if (!f.sub) return Fail(p, "type '%s' does not exists", f.typeName.c_str());
      lua_createtable(L, 0, int(f.sub->fields.size()));
      // The group's length is unknown here, so the enclosing end is passed and Message stops at
      // the closing key.
      return Message(f.sub, p, end, lua_gettop(L), uint32_t(f.number));
    default:
      break;
  }
  uint64_t v;
  const uint8_t* q = ReadVarint(p, end, v);
  if (!q) return Fail(p, "invalid varint at offset %zu", Offset(p));
  switch (f.type) {
    case T_INT64:
    case T_UINT64:
      PushInt64(v, f.type == T_INT64);
      break;
    case T_SINT64:
      PushInt64(uint64_t(UnZigZag64(v)), true);
      break;
    case T_INT32:
      // A negative int32 travels sign-extended to 64 bits, so the low half holds the value:
      // sixteen f digits become -1.
      lua_pushnumber(L, double(int32_t(uint32_t(v))));
      break;
    case T_UINT32:
      lua_pushnumber(L, double(uint32_t(v)));
      break;
    case T_SINT32:
      lua_pushnumber(L, double(UnZigZag32(uint32_t(v))));
      break;
    case T_BOOL:
      lua_pushboolean(L, v != 0);
      break;
    case T_ENUM: {
      int32_t n = int32_t(uint32_t(v));
      // A number without a matching enum name is pushed as a number, so no data is lost.
      const PbEnumValue* ev = mCtx->options.enumAsName && f.sub ? f.sub->ValueByNumber(n) : nullptr;
      if (ev)
        lua_rawgeti(L, mStrings, ev->nameStr);
      else
        lua_pushnumber(L, double(n));
      break;
    }
    default:
      return Fail(p, "type '%s' does not exists", f.typeName.c_str());
  }
  return q;
}

// Works in two passes: the first notes where key and value start, the second decodes them. Either
// order is thus accepted, the last duplicate wins, and hooks do not run for values that are thrown
// away. It relies on f.sub having fields 1 and 2.
const uint8_t* PbDecoder::MapEntry(const PbField& f, const uint8_t* p, const uint8_t* end, int map) {
  const PbField* kf = f.sub->FieldByNumber(1);
  const PbField* vf = f.sub->FieldByNumber(2);
  const uint8_t* keyAt = nullptr;
  const uint8_t* valueAt = nullptr;
  while (p < end) {
    const uint8_t* at = p;
    uint64_t key;
    if (!(p = ReadVarint(p, end, key))) return Fail(at, "invalid varint at offset %zu", Offset(at));
    uint64_t number = key >> 3;
    uint32_t wire = uint32_t(key & 7);
    if (number == 0 || number > MAX_FIELD_NUMBER)
      return Fail(at, "invalid field number %" PRIu64 " at offset %zu", number, Offset(at));
    if (number == 1 || number == 2) {
      const PbField* target = number == 1 ? kf : vf;
      if (wire != target->wire) return Mismatch(*target, wire, p);
      (number == 1 ? keyAt : valueAt) = p;
    }
    if (wire == WIRE_EGROUP)
      return Fail(at, "unexpected end of group (field %" PRIu64 ") at offset %zu", number, Offset(at));
    // This also steps over the key and value themselves, so a truncated one fails before anything
    // is pushed.
    if (!(p = Skip(uint32_t(number), wire, p, end, mDepth))) return nullptr;
  }
  if (keyAt) {
    if (!Value(*kf, keyAt, end)) return nullptr;
  } else {
    PushDefault(*kf);
  }
  if (valueAt) {
    if (!Value(*vf, valueAt, end)) return nullptr;
  } else if (vf->type == T_MESSAGE || vf->type == T_GROUP) {
    if (!vf->sub) return Fail(p, "type '%s' does not exists", vf->typeName.c_str());
    lua_createtable(L, 0, int(vf->sub->fields.size()));
    // Reading zero bytes gives a missing value the same defaults, metatable and hook call as one
    // that was received.
    if (!Message(vf->sub, EMPTY, EMPTY, lua_gettop(L), 0)) return nullptr;
  } else {
    PushDefault(*vf);
  }
  // An entry whose key came earlier replaces the previous value.
  lua_rawset(L, map);
  return end;
}

// Completes a table once its bytes are read. The hook comes last, so it sees the defaults and the
// metatable already in place.
bool PbDecoder::Finish(const PbType* t, int table, const uint64_t* seen) {
  const PbOptions& o = mCtx->options;
  // seen == nullptr: every field was read, nothing to fill
  bool fill = seen && (mForce || o.defaults == DefaultsMode::Use || (o.defaults == DefaultsMode::Auto && t->proto3));
  // A clear bit is not proof of absence: a merged message may hold the field from an earlier
  // occurrence, and fields from index 256 on have no bit. The table itself then decides.
  auto absent = [&](uint32_t i) {
    if (i < 256 && (seen[i >> 6] >> (i & 63) & 1)) return false;
    lua_rawgeti(L, mStrings, t->fields[i].nameStr);
    lua_rawget(L, table);
    bool isNil = lua_isnil(L, -1);
    lua_pop(L, 1);
    return isNil;
  };
  if (fill) {
    for (uint32_t i : t->scalarFill) {
      const PbField& f = t->fields[i];
      if (f.type == 0 || !absent(i)) continue;
      lua_rawgeti(L, mStrings, f.nameStr);
      PushDefault(f);
      lua_rawset(L, table);
    }
  }
  if (fill || (seen && o.decodeDefaultArray)) {
    for (uint32_t i : t->repeatedFill) {
      if (!absent(i)) continue;
      const PbField& f = t->fields[i];
      lua_rawgeti(L, mStrings, f.nameStr);
      PushContainer(0, 0, f.isMap);
      lua_rawset(L, table);
    }
  }
  if (seen && o.decodeDefaultMessage && mDepth < MAX_DEPTH) {
    for (uint32_t i : t->messageFill) {
      const PbField& f = t->fields[i];
      bool cycle = !f.sub;
      // The chain runs from the outermost type down to t, which stops recursive types from
      // expanding without end: when A holds B and B holds A, the inner A stays absent.
      for (int d = 0; d < mDepth && !cycle; ++d) cycle = mChain[d] == f.sub;
      if (cycle || !absent(i)) continue;
      lua_rawgeti(L, mStrings, f.nameStr);
      lua_createtable(L, 0, int(f.sub->fields.size()));
      // The nested call runs Finish in turn, so default messages are filled level by level.
      if (!Message(f.sub, EMPTY, EMPTY, lua_gettop(L), 0)) return false;
      lua_rawset(L, table);
    }
  }
  if (o.defaults == DefaultsMode::Metatable) {
    PushMetatable(t);
    lua_setmetatable(L, table);
  }
  if (o.hooks) {
    lua_rawgeti(L, mEnv, ENV_HOOKS);
    lua_rawgeti(L, mStrings, t->nameStr);
    lua_rawget(L, -2);
    if (lua_isfunction(L, -1)) {
      lua_pushvalue(L, table);
      // The protected call keeps a hook's error from unwinding through the decoder. The error
      // value stays on the stack and the false result carries the failure up.
      if (lua_pcall(L, 1, 0, 0) != 0) {
        mErr.onStack = true;
        return false;
      }
      lua_pop(L, 1);
    } else {
      lua_pop(L, 2);
    }
  }
  return true;
}

// Number mode may round, as a double holds integers exactly only up to 2 to the power 53. In the
// other modes even small negatives become text, because their sign-extended bits exceed 32 bits.
void PbDecoder::PushInt64(uint64_t bits, bool isSigned) {
  Int64Mode mode = mCtx->options.int64;
  if (mode == Int64Mode::Number) {
    lua_pushnumber(L, isSigned ? double(int64_t(bits)) : double(bits));
    return;
  }
  if (bits <= 0xffffffffu) {  // fits in a uint32: stays a number
    lua_pushnumber(L, double(bits));
    return;
  }
  char text[32];
  bool negative = isSigned && int64_t(bits) < 0;
  // Unsigned subtraction also handles the smallest int64, which has no positive counterpart. For
  // -1 it yields 1, giving #-1, or #-0x1 in hex mode.
  uint64_t magnitude = negative ? uint64_t(0) - bits : bits;
  int n = mode == Int64Mode::Hex ? std::snprintf(text, sizeof(text), "#%s0x%" PRIx64, negative ? "-" : "", magnitude)
                                 : std::snprintf(text, sizeof(text), "#%s%" PRIu64, negative ? "-" : "", magnitude);
  lua_pushlstring(L, text, size_t(n));
}

void PbDecoder::PushDefault(const PbField& f) {
  switch (f.type) {
    case T_INT64:
    case T_UINT64:
    case T_FIXED64:
    case T_SFIXED64:
    case T_SINT64:
      PushInt64(f.defBits, SignedInt64(f.type));
      break;
    case T_BOOL:
      lua_pushboolean(L, f.defBool);
      break;
    case T_STRING:
    case T_BYTES:
      lua_rawgeti(L, mStrings, f.defStr);
      break;
    case T_ENUM:
      // Follows the same option as Value, so defaults and decoded enums look alike to scripts.
      if (mCtx->options.enumAsName && f.defStr)
        lua_rawgeti(L, mStrings, f.defStr);
      else
        lua_pushnumber(L, f.defNumber);
      break;
    case T_MESSAGE:
    case T_GROUP:
    case 0:
      lua_pushnil(L);
      break;
    default:
      lua_pushnumber(L, f.defNumber);
  }
}

// Leaves one table on the stack. A table from the user slot is taken whole, without mixing in
// schema defaults. The result is shared between calls, so a change to it shows wherever it is
// used.
void PbDecoder::PushDefaults(const PbType* t) {
  int top = lua_gettop(L);
  for (int slot : {ENV_USER_DEFAULTS, ENV_CACHED_DEFAULTS}) {
    lua_rawgeti(L, mEnv, slot);
    lua_rawgeti(L, mStrings, t->nameStr);
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) {
      // Moves the result over the lookup table, so that one value remains above the old top.
      lua_replace(L, top + 1);
      lua_settop(L, top + 1);
      return;
    }
    lua_settop(L, top);
  }
  lua_rawgeti(L, mEnv, ENV_CACHED_DEFAULTS);
  int cache = lua_gettop(L);
  lua_createtable(L, 0, int(t->fields.size()));
  for (const PbField& f : t->fields) {
    // Fields without a scalar default are left out, so looking them up here gives nil.
    if (f.label == LABEL_REPEATED || f.type == T_MESSAGE || f.type == T_GROUP || f.type == 0) continue;
    lua_rawgeti(L, mStrings, f.nameStr);
    PushDefault(f);
    lua_rawset(L, -3);
  }
  lua_rawgeti(L, mStrings, t->nameStr);
  lua_pushvalue(L, -2);
  lua_rawset(L, cache);
  lua_replace(L, cache);
}

// Leaves one metatable per type name on the stack, built on first use and then shared. Absent
// fields are answered through __index, so the message tables need not store defaults.
void PbDecoder::PushMetatable(const PbType* t) {
  lua_rawgeti(L, mEnv, ENV_METATABLES);
  lua_rawgeti(L, mStrings, t->nameStr);
  lua_rawget(L, -2);
  if (lua_istable(L, -1)) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  int cache = lua_gettop(L);
  lua_createtable(L, 0, 1);
  PushDefaults(t);
  lua_setfield(L, -2, "__index");
  lua_rawgeti(L, mStrings, t->nameStr);
  lua_pushvalue(L, -2);
  lua_rawset(L, cache);
  // Puts the metatable in the cache table's stack slot, matching what the early return leaves.
  lua_replace(L, cache);
}

}  // namespace skiff::pb
