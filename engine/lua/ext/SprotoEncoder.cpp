/*
 * Writes a Lua table as struct bytes into a Lua userdata buffer that grows on demand. EncodeStruct
 * sets aside the largest possible header, has EncodeField append each field's data behind it,
 * fills in the header entries, then closes the gap left by unused ones. EncodeField returns the
 * entry: a small value fits inside it, while 0 says the value is in the data part. Growing
 * replaces the buffer, so positions are kept as offsets across appends and not as pointers.
 */
#include "engine/lua/ext/SprotoEncoder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "engine/lua/ext/SprotoError.h"
#include "engine/lua/ext/SprotoWire.h"

namespace skiff {

using namespace sprotowire;

// Lua errors unwind through these frames.
static_assert(std::is_trivially_destructible_v<SprotoEncoder>);

namespace {

constexpr double INT64_LIMIT = 9223372036854775808.0;  // 2^63

bool FitsInt32(int64_t x) { return x >= INT32_MIN && x <= INT32_MAX; }

// Calls fn(keyIndex, valueIndex) for every pair of the table at `t`,
// honouring __pairs.
template <typename Fn>
void ForEachPair(lua_State* L, int t, Fn&& fn) {
  // When there is no such metafield nothing is pushed, and the plain lua_next walk below starts
  // from an unchanged stack.
  if (luaL_getmetafield(L, t, "__pairs")) {
    lua_pushvalue(L, t);
    lua_call(L, 1, 3);
    const int base = lua_gettop(L) - 2;  // iterator, state, control
    for (;;) {
      // lua_call consumes the function and its arguments, so copies are pushed and the three
      // originals stay for the next round.
      lua_pushvalue(L, base);
      lua_pushvalue(L, base + 1);
      lua_pushvalue(L, base + 2);
      lua_call(L, 2, 2);
      const int k = lua_gettop(L) - 1;
      if (lua_isnil(L, k)) {
        lua_pop(L, 2);
        break;
      }
      fn(k, k + 1);
      // The key just handled becomes the control value for the next iterator call.
      lua_pushvalue(L, k);
      lua_replace(L, base + 2);
      lua_pop(L, 2);
    }
    lua_pop(L, 3);
    return;
  }
  lua_pushnil(L);
  while (lua_next(L, t)) {
    const int k = lua_gettop(L) - 1;
    fn(k, k + 1);
    // Only the value is popped, because lua_next needs the key on top to find the next pair. For
    // the same reason fn must leave the stack and the key as it found them.
    lua_pop(L, 1);
  }
}

}  // namespace

// The slot must already hold a userdata, whose length is taken as the starting capacity.
SprotoEncoder::SprotoEncoder(lua_State* L, int slot)
    : mL(L), mSlot(slot), mData(static_cast<uint8_t*>(lua_touserdata(L, slot))), mCap(lua_objlen(L, slot)) {}

void SprotoEncoder::Encode(const SprotoType* type, int index) {
  mSize = 0;
  EncodeStruct(type, index, nullptr, 0, 0, 0);
}

void SprotoEncoder::Reserve(size_t n) {
  if (mCap - mSize >= n) return;
  if (n > MAX_MESSAGE - mSize) {
    SprotoRaise(mL, "sproto: message larger than %d bytes", static_cast<int>(MAX_MESSAGE));
  }
  // Starting from at least 256 lets doubling work even from an empty buffer. With capacity 4096,
  // 4090 bytes used and 12 more wanted, the capacity becomes 8192.
  size_t cap = std::max<size_t>(mCap, 256);
  while (cap - mSize < n) cap *= 2;
  auto* grown = static_cast<uint8_t*>(lua_newuserdata(mL, cap));
  if (mSize > 0) std::memcpy(grown, mData, mSize);
  // The old buffer stays in its slot until the copy is done, so a collection during the allocation
  // can't free it. Pointers taken from mData earlier are stale after this.
  lua_replace(mL, mSlot);
  mData = grown;
  mCap = cap;
}

void SprotoEncoder::Check(bool ok, const SprotoType* owner, const SprotoField& f, int v, const char* expected,
                          int element) {
  if (ok) return;
  // Lua sequences start at 1, so element 0 is free to mean a value outside a sequence, reported
  // without an index.
  if (element > 0) {
    SprotoRaise(mL, "sproto: %s.%s[%d]: %s expected, got %s", owner->name.c_str(), f.name.c_str(), element, expected,
                luaL_typename(mL, v));
  } else {
    SprotoRaise(mL, "sproto: %s.%s: %s expected, got %s", owner->name.c_str(), f.name.c_str(), expected,
                luaL_typename(mL, v));
  }
}

int64_t SprotoEncoder::CheckInteger(const SprotoType* owner, const SprotoField& f, int v, int element) {
  // Testing the exact type refuses numeric strings, which lua_isnumber would accept.
  Check(lua_type(mL, v) == LUA_TNUMBER, owner, f, v, "number", element);
  double x = lua_tonumber(mL, v);
  if (f.digits > 0) {
    // With a scale of 100, 12.34 is stored as 1234, and 0.125 gives 12.5, which rounds to 13.
    x = std::round(x * f.scale);  // half away from zero
  } else {
    Check(x == std::floor(x), owner, f, v, "integer", element);
  }
  // The negated form also catches NaN, for which both comparisons are false. -2^63 is accepted but
  // 2^63 is not, as int64 ends one below it.
  if (!(x >= -INT64_LIMIT && x < INT64_LIMIT)) {
    SprotoRaise(mL, "sproto: %s.%s: %f is out of the 64-bit integer range", owner->name.c_str(), f.name.c_str(),
                lua_tonumber(mL, v));
  }
  return static_cast<int64_t>(x);
}

// Leaves room for a length that is known only after the contents are written. The returned offset
// goes to EndChunk, and chunks may nest between the two calls.
size_t SprotoEncoder::BeginChunk() {
  Reserve(4);
  const size_t at = mSize;
  mSize += 4;
  return at;
}

// The length leaves out its own four bytes: a chunk begun at 10 that ends at 20 stores 6.
void SprotoEncoder::EndChunk(size_t lengthAt) { Put32(mData + lengthAt, static_cast<uint32_t>(mSize - lengthAt - 4)); }

// Callers check for a real string first, since lua_tolstring would convert a number in place on
// the stack. The string stays on the stack, so s remains valid while Reserve allocates.
void SprotoEncoder::AppendString(int v) {
  size_t len = 0;
  const char* s = lua_tolstring(mL, v, &len);
  Reserve(4 + len);
  Put32(mData + mSize, static_cast<uint32_t>(len));
  std::memcpy(mData + mSize + 4, s, len);
  mSize += 4 + len;
}

// Has two sources for field values. A nonzero table is read by field name; with table 0 the struct
// is a map entry, its key and value fields come from the stack indices key and value, and its
// other fields are left out.
void SprotoEncoder::EncodeStruct(const SprotoType* type, int table, const SprotoField* mapField, int key, int value,
                                 int depth) {
  // The limit also ends a table that contains itself, which would otherwise recurse without end.
  if (depth > MAX_DEPTH) {
    SprotoRaise(mL, "sproto: %s nested deeper than %d levels", type->name.c_str(), MAX_DEPTH);
  }
  if (!lua_checkstack(mL, 12)) {
    SprotoRaise(mL, "sproto: out of Lua stack encoding %s", type->name.c_str());
  }
  const size_t start = mSize;
  // Two bytes for the entry count and two per entry, so maxEntries of 5 reserves 12. It has to
  // cover skip entries as well as fields, or entries would run into the data behind them.
  const size_t header = 2 + 2 * static_cast<size_t>(type->maxEntries);
  Reserve(header);
  mSize += header;
  size_t fn = 0;
  int64_t last = -1;
  const auto& fields = type->fields;
  for (size_t i = 0; i < fields.size(); ++i) {
    const SprotoField& f = fields[i];
    if (table != 0) {
      lua_getfield(mL, table, f.name.c_str());
    } else if (static_cast<int>(i) == mapField->mapKey) {
      lua_pushvalue(mL, key);
    } else if (static_cast<int>(i) == mapField->mapValue) {
      lua_pushvalue(mL, value);
    } else {
      continue;
    }
    const int v = lua_gettop(mL);
    // A nil field writes nothing and leaves last alone, so its tag joins the gap before the next
    // field written.
    if (lua_isnil(mL, v)) {
      lua_pop(mL, 1);
      continue;
    }
    const uint32_t entry = EncodeField(type, f, v, depth);
    lua_pop(mL, 1);
    // Odd entries skip missing tags. After tag 1, a field with tag 5 has a gap of 3 and gets 2 * 3
    // - 1 = 5 before its own entry; gaps above MAX_SKIP take several such entries.
    for (int64_t gap = f.tag - last - 1; gap > 0;) {
      const int64_t k = std::min(gap, MAX_SKIP);
      Put16(mData + start + 2 + fn * 2, static_cast<uint32_t>(2 * k - 1));
      ++fn;
      gap -= k;
    }
    Put16(mData + start + 2 + fn * 2, entry);
    ++fn;
    last = f.tag;
  }
  Put16(mData + start, static_cast<uint32_t>(fn));
  const size_t used = 2 + fn * 2;
  // Slides the data down over the unused header space. If 6 of 12 header bytes were used, it moves
  // by 6; the ranges can overlap, hence memmove.
  if (used < header) {
    std::memmove(mData + start + used, mData + start + header, mSize - start - header);
    mSize -= header - used;
  }
}

uint32_t SprotoEncoder::EncodeField(const SprotoType* owner, const SprotoField& f, int v, int depth) {
  if (f.array) {
    Check(lua_istable(mL, v), owner, f, v, "table", 0);
    const size_t at = BeginChunk();
    EncodeArray(owner, f, v, depth);
    EndChunk(at);
    return 0;
  }
  switch (f.kind) {
    case SprotoKind::Integer: {
      const int64_t x = CheckInteger(owner, f, v, 0);
      // Doubling x + 1 keeps the entry even and nonzero, apart from skips and from the 0 that
      // marks separate data: 0 becomes 2 and 7 becomes 16. Negative numbers go to the data part.
      if (x >= 0 && x <= MAX_INLINE) return static_cast<uint32_t>((x + 1) * 2);
      if (FitsInt32(x)) {
        Reserve(8);
        Put32(mData + mSize, 4);
        Put32(mData + mSize + 4, static_cast<uint32_t>(x));
        mSize += 8;
      } else {
        Reserve(12);
        Put32(mData + mSize, 8);
        Put64(mData + mSize + 4, static_cast<uint64_t>(x));
        mSize += 12;
      }
      return 0;
    }
    case SprotoKind::Boolean:
      Check(lua_isboolean(mL, v), owner, f, v, "boolean", 0);
      // The inline integer form again, with false as 0 and true as 1.
      return lua_toboolean(mL, v) ? 4 : 2;
    case SprotoKind::Double:
      Check(lua_type(mL, v) == LUA_TNUMBER, owner, f, v, "number", 0);
      Reserve(12);
      Put32(mData + mSize, 8);
      Put64(mData + mSize + 4, std::bit_cast<uint64_t>(static_cast<double>(lua_tonumber(mL, v))));
      mSize += 12;
      return 0;
    case SprotoKind::String:
      Check(lua_type(mL, v) == LUA_TSTRING, owner, f, v, "string", 0);
      AppendString(v);
      return 0;
    case SprotoKind::Struct: {
      Check(lua_istable(mL, v), owner, f, v, "table", 0);
      const size_t at = BeginChunk();
      EncodeStruct(f.type, v, nullptr, 0, 0, depth + 1);
      EndChunk(at);
      return 0;
    }
  }
  return 0;
}

void SprotoEncoder::EncodeArray(const SprotoType* owner, const SprotoField& f, int v, int depth) {
  if (f.kind == SprotoKind::Struct && (f.map || f.key >= 0)) {
    EncodePairs(owner, f, v, depth);
  } else if (f.kind == SprotoKind::Integer) {
    EncodeIntegers(owner, f, v);
  } else {
    EncodeSequence(owner, f, v, depth);
  }
}

// Elements are written 64-bit wide first and narrowed in place when all fit 32 bits.
void SprotoEncoder::EncodeIntegers(const SprotoType* owner, const SprotoField& f, int v) {
  // Without a metatable, raw reads give the same elements as lua_gettable. With one, lua_gettable
  // lets __index supply them.
  const bool raw = !lua_getmetatable(mL, v);
  if (!raw) lua_pop(mL, 1);
  Reserve(1);
  // The width byte is filled in only after the loop has seen whether an element needs 64 bits.
  const size_t widthAt = mSize++;
  const size_t start = mSize;
  bool wide = false;
  int n = 0;
  for (int i = 1;; ++i) {
    if (raw) {
      lua_rawgeti(mL, v, i);
    } else {
      lua_pushinteger(mL, i);
      lua_gettable(mL, v);
    }
    // The first nil ends the array, so {1, nil, 3} is written as one element.
    if (lua_isnil(mL, -1)) {
      lua_pop(mL, 1);
      break;
    }
    const int64_t x = CheckInteger(owner, f, lua_gettop(mL), i);
    lua_pop(mL, 1);
    wide = wide || !FitsInt32(x);
    Reserve(8);
    Put64(mData + mSize, static_cast<uint64_t>(x));
    mSize += 8;
    n = i;
  }
  if (n == 0) {
    mSize = widthAt;  // an empty array has an empty payload
    return;
  }
  if (wide) {
    mData[widthAt] = 8;
    return;
  }
  mData[widthAt] = 4;
  // Going upwards, a write never reaches an element still unread: element 1 is read from bytes 8
  // to 15 and written to 4 to 7. The low 32 bits keep the sign for a reader that extends it.
  for (int i = 0; i < n; ++i) {
    Put32(mData + start + i * 4, static_cast<uint32_t>(Get64(mData + start + static_cast<size_t>(i) * 8)));
  }
  mSize = start + static_cast<size_t>(n) * 4;
}

void SprotoEncoder::EncodeSequence(const SprotoType* owner, const SprotoField& f, int v, int depth) {
  const bool raw = !lua_getmetatable(mL, v);
  if (!raw) lua_pop(mL, 1);
  // Doubles have a fixed width, so their width byte is written before any element.
  if (f.kind == SprotoKind::Double) {
    Reserve(1);
    mData[mSize++] = 8;
  }
  const size_t emptyAt = mSize;
  int i = 1;
  for (;; ++i) {
    if (raw) {
      lua_rawgeti(mL, v, i);
    } else {
      lua_pushinteger(mL, i);
      lua_gettable(mL, v);
    }
    const int e = lua_gettop(mL);
    if (lua_isnil(mL, e)) {
      lua_pop(mL, 1);
      break;
    }
    switch (f.kind) {
      case SprotoKind::Boolean:
        Check(lua_isboolean(mL, e), owner, f, e, "boolean", i);
        Reserve(1);
        mData[mSize++] = lua_toboolean(mL, e) ? 1 : 0;
        break;
      case SprotoKind::Double:
        Check(lua_type(mL, e) == LUA_TNUMBER, owner, f, e, "number", i);
        Reserve(8);
        Put64(mData + mSize, std::bit_cast<uint64_t>(static_cast<double>(lua_tonumber(mL, e))));
        mSize += 8;
        break;
      case SprotoKind::String:
        Check(lua_type(mL, e) == LUA_TSTRING, owner, f, e, "string", i);
        AppendString(e);
        break;
      case SprotoKind::Struct: {
        Check(lua_istable(mL, e), owner, f, e, "table", i);
        const size_t at = BeginChunk();
        EncodeStruct(f.type, e, nullptr, 0, 0, depth + 1);
        EndChunk(at);
        break;
      }
      case SprotoKind::Integer:
        break;  // EncodeIntegers
    }
    lua_pop(mL, 1);
  }
  // Takes back the width byte when the first read was already nil. The other kinds have written
  // nothing by then.
  if (i == 1 && f.kind == SprotoKind::Double) mSize = emptyAt - 1;
}

void SprotoEncoder::EncodePairs(const SprotoType* owner, const SprotoField& f, int v, int depth) {
  ForEachPair(mL, v, [&](int key, int value) {
    const size_t at = BeginChunk();
    if (f.map) {
      EncodeStruct(f.type, 0, &f, key, value, depth + 1);
    } else {
      // The table's own key is not written for a keyed array; only the fields inside the element
      // are. Elements follow the table's iteration order.
      Check(lua_istable(mL, value), owner, f, value, "table", 0);
      EncodeStruct(f.type, value, nullptr, 0, 0, depth + 1);
    }
    EndChunk(at);
  });
}

}  // namespace skiff
