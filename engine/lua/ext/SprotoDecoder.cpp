/*
 * Fills Lua tables from encoded struct bytes by walking the wire entries and the type's fields
 * side by side. DecodeStruct finds the field for an entry, PushField leaves one Lua value on the
 * stack for it, and DecodeStruct stores that value under the field's name. Arrays branch into
 * PushArray, and nested structs come back into DecodeStruct one depth level further down.
 * Malformed input raises a Lua error from whichever frame finds it, so a caller's table may
 * already be partly filled by then.
 */
#include "engine/lua/ext/SprotoDecoder.h"

#include <algorithm>
#include <bit>
#include <type_traits>

#include "engine/lua/ext/SprotoError.h"

namespace skiff {

using namespace sprotowire;

// A Lua error may leave by longjmp, which runs no destructors. A member that owned memory would
// leak, so adding one stops the build here.
static_assert(std::is_trivially_destructible_v<SprotoDecoder>);
static_assert(std::is_trivially_destructible_v<SprotoWire>);

namespace {

// Table preallocation; the count is already bounded by the input bytes.
int SizeHint(size_t n) { return static_cast<int>(std::min<size_t>(n, 1 << 20)); }

}  // namespace

size_t SprotoDecoder::Decode(const SprotoType* type, const uint8_t* data, size_t size, int index) {
  return DecodeStruct(type, data, size, index, 0);
}

void SprotoDecoder::Fail(const SprotoType* owner, const SprotoField& f, const char* what) {
  SprotoRaise(mL, "sproto: %s.%s: %s", owner->name.c_str(), f.name.c_str(), what);
}

size_t SprotoDecoder::DecodeStruct(const SprotoType* type, const uint8_t* data, size_t size, int index, int depth) {
  // The outermost struct is depth 0, so depth 64 still decodes and 65 raises.
  if (depth > MAX_DEPTH) {
    SprotoRaise(mL, "sproto: %s nested deeper than %d levels", type->name.c_str(), MAX_DEPTH);
  }
  // Each level keeps its tables on the Lua stack while deeper ones decode, so the room is claimed
  // per level and not once.
  if (!lua_checkstack(mL, 12)) {
    SprotoRaise(mL, "sproto: out of Lua stack decoding %s", type->name.c_str());
  }
  SprotoWire wire;
  if (!wire.Open(data, size)) {
    SprotoRaise(mL, "sproto: truncated %s", type->name.c_str());
  }
  const auto& fields = type->fields;
  size_t fi = 0;
  SprotoWireValue v;
  // Entries come in ascending tag order, like the fields: one merge walk.
  while (fi < fields.size() && wire.Next(v)) {
    while (fi < fields.size() && fields[fi].tag < v.tag) ++fi;
    // fi stays where it is, so the field can still match a later entry. With fields 1 and 5 and
    // entries 3 and 5, entry 3 moves fi to field 5 and is skipped, then entry 5 matches.
    if (fi == fields.size() || fields[fi].tag != v.tag) continue;  // unknown tags are skipped
    const SprotoField& f = fields[fi];
    PushField(type, f, v, depth);
    lua_setfield(mL, index, f.name.c_str());
  }
  return wire.consumed();
}

void SprotoDecoder::PushInteger(const SprotoField& f, int64_t x) {
  if (f.digits > 0) {
    // With a scale of 100, a stored 1234 becomes 12.34.
    lua_pushnumber(mL, static_cast<lua_Number>(static_cast<double>(x) / f.scale));
  } else {
    lua_pushnumber(mL, static_cast<lua_Number>(x));
  }
}

void SprotoDecoder::PushField(const SprotoType* owner, const SprotoField& f, const SprotoWireValue& v, int depth) {
  if (f.array) {
    if (v.isInline) Fail(owner, f, "array expected");
    PushArray(owner, f, v.data, v.size, depth);
    return;
  }
  switch (f.kind) {
    case SprotoKind::Integer: {
      int64_t x = 0;
      if (!SprotoWire::ReadInteger(v, x)) Fail(owner, f, "bad integer size");
      PushInteger(f, x);
      return;
    }
    case SprotoKind::Boolean:
      if (!v.isInline) Fail(owner, f, "boolean expected");
      lua_pushboolean(mL, v.value != 0);
      return;
    case SprotoKind::Double:
      if (v.isInline || v.size != 8) Fail(owner, f, "bad double size");
      lua_pushnumber(mL, std::bit_cast<double>(Get64(v.data)));
      return;
    case SprotoKind::String:
      if (v.isInline) Fail(owner, f, "string expected");
      lua_pushlstring(mL, reinterpret_cast<const char*>(v.data), v.size);
      return;
    case SprotoKind::Struct:
      if (v.isInline) Fail(owner, f, "struct expected");
      lua_createtable(mL, 0, static_cast<int>(f.type->fields.size()));
      // The new table is on top, so lua_gettop gives its absolute index. It stays there as the
      // pushed value.
      DecodeStruct(f.type, v.data, v.size, lua_gettop(mL), depth + 1);
      return;
  }
}

void SprotoDecoder::PushArray(const SprotoType* owner, const SprotoField& f, const uint8_t* p, size_t size, int depth) {
  switch (f.kind) {
    case SprotoKind::Integer:
    case SprotoKind::Double: {
      // An empty array has no width byte, so p[0] must not be read.
      if (size == 0) {
        lua_newtable(mL);
        return;
      }
      const size_t width = p[0];
      // The width is tested before the modulo, so a zero width fails without dividing by it. A
      // size of 9 with width 4 gives (9 - 1) / 4 = 2 elements.
      if ((width != 4 && width != 8) || (f.kind == SprotoKind::Double && width != 8) || (size - 1) % width != 0) {
        Fail(owner, f, "bad array element size");
      }
      const size_t n = (size - 1) / width;
      lua_createtable(mL, SizeHint(n), 0);
      const uint8_t* e = p + 1;
      for (size_t i = 0; i < n; ++i, e += width) {
        if (f.kind == SprotoKind::Double) {
          lua_pushnumber(mL, std::bit_cast<double>(Get64(e)));
        } else {
          // Going through int32_t extends the sign: the four bytes FF FF FF FF give -1, not
          // 4294967295.
          PushInteger(
              f, width == 4 ? static_cast<int64_t>(static_cast<int32_t>(Get32(e))) : static_cast<int64_t>(Get64(e)));
        }
        lua_rawseti(mL, -2, static_cast<int>(i + 1));
      }
      return;
    }
    case SprotoKind::Boolean:
      // Booleans take one byte each with no width byte, so the size is also the count.
      lua_createtable(mL, SizeHint(size), 0);
      for (size_t i = 0; i < size; ++i) {
        lua_pushboolean(mL, p[i] != 0);
        lua_rawseti(mL, -2, static_cast<int>(i + 1));
      }
      return;
    case SprotoKind::String:
    case SprotoKind::Struct:
      break;
  }
  lua_newtable(mL);
  const int result = lua_gettop(mL);
  int n = 0;
  while (size > 0) {
    // Testing size < 4 first keeps size - 4 from wrapping around. With 10 bytes left, a length of
    // 6 passes and 7 fails.
    if (size < 4 || size - 4 < Get32(p)) Fail(owner, f, "truncated array");
    const size_t len = Get32(p);
    const uint8_t* e = p + 4;
    p += 4 + len;
    size -= 4 + len;
    if (f.kind == SprotoKind::String) {
      lua_pushlstring(mL, reinterpret_cast<const char*>(e), len);
      lua_rawseti(mL, result, ++n);
      continue;
    }
    lua_createtable(mL, 0, static_cast<int>(f.type->fields.size()));
    const int elem = lua_gettop(mL);
    DecodeStruct(f.type, e, len, elem, depth + 1);
    // The entry's table is only a temporary: its key and value fields become result[key] = value.
    // An entry without a value stores nil and so leaves no pair.
    if (f.map) {
      lua_getfield(mL, elem, f.type->fields[static_cast<size_t>(f.mapKey)].name.c_str());
      if (lua_isnil(mL, -1)) Fail(owner, f, "map entry without a key");
      lua_getfield(mL, elem, f.type->fields[static_cast<size_t>(f.mapValue)].name.c_str());
      lua_rawset(mL, result);
      lua_pop(mL, 1);
    } else if (f.key >= 0) {
      // The whole element is stored under its own key field, so a later element with an equal key
      // replaces the earlier one.
      lua_getfield(mL, elem, f.type->fields[static_cast<size_t>(f.key)].name.c_str());
      if (lua_isnil(mL, -1)) Fail(owner, f, "array element without its key");
      lua_pushvalue(mL, elem);
      lua_rawset(mL, result);
      lua_pop(mL, 1);
    } else {
      lua_rawseti(mL, result, ++n);
    }
  }
}

void SprotoDecoder::PushDefault(lua_State* L, const SprotoType* type) {
  lua_createtable(L, 0, static_cast<int>(type->fields.size()));
  for (const auto& f : type->fields) {
    if (f.array) {
      lua_newtable(L);
    } else {
      switch (f.kind) {
        case SprotoKind::Integer:
        case SprotoKind::Double:
          lua_pushnumber(L, 0);
          break;
        case SprotoKind::Boolean:
          lua_pushboolean(L, 0);
          break;
        case SprotoKind::String:
          lua_pushliteral(L, "");
          break;
        case SprotoKind::Struct:
          // Nothing was pushed for a struct, so the lua_setfield below must be skipped or it would
          // take the result table as the value. Arrays of structs were handled above and do get an
          // empty table.
          continue;
      }
    }
    lua_setfield(L, -2, f.name.c_str());
  }
}

}  // namespace skiff
