/*
 * Converts between Lua values and packed bytes by interpreting a format string one element at a
 * time. Pack(), Unpack() and Size() each build a Format cursor and loop over Next(), which applies
 * byte order and alignment controls to that cursor before handing back an option letter and its
 * size. Padding() then works from the running offset, so each loop has to add the padding and the
 * exact element size before it goes on.
 */
#include "engine/lua/ext/Struct.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/lua/ext/ExtArgs.h"

// Every frame here holds plain values only, so a Lua error may unwind it.

namespace skiff {

namespace {

constexpr size_t MAX_INT_SIZE = 32;  // i/I wider than 8 bytes are sign- or zero-padded
constexpr size_t MAX_COUNT = 0x7fffffff;

bool NativeLittle() {
  const uint16_t one = 1;
  uint8_t first;
  std::memcpy(&first, &one, 1);
  return first == 1;
}

// The strictest scalar alignment inside a struct on this platform.
size_t NativeAlign() {
  // The char pushes the union to its first aligned offset, so that offset equals the alignment.
  struct Probe {
    char c;
    union {
      double d;
      long long ll;
      void* p;
    } u;
  };
  return offsetof(Probe, u);
}

// The cursor over a format string. A control such as '<' or '!' changes little or align for the
// elements after it, not for those already read.
struct Format {
  const char* fn;  // for errors: "struct.pack", ...
  const char* p;
  const char* end;
  bool little;
  size_t align;
};

// Truncates toward zero and wraps modulo 2^64 (C conversion semantics).
uint64_t ToBits(double d) {
  constexpr double TWO63 = 9223372036854775808.0;
  constexpr double TWO64 = 18446744073709551616.0;
  if (!(d == d)) return 0;
  if (d >= -TWO63 && d < TWO63) return uint64_t(int64_t(d));
  if (d >= 0 && d < TWO64) return uint64_t(d);
  // Out here d is beyond the direct casts, which would be undefined for it. For -2^63 - 2048, fmod
  // leaves it as it is and adding 2^64 gives 2^63 - 2048.
  double m = std::fmod(std::trunc(d), TWO64);
  if (m < 0) m += TWO64;
  // An infinity makes fmod return NaN, which fails this comparison and ends as 0.
  if (!(m < TWO64)) return 0;
  return m >= TWO63 ? uint64_t(m) : uint64_t(int64_t(m));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal count after an option letter; -1 when there is none.
long ReadCount(lua_State* L, Format& f) {
  if (f.p == f.end || !IsDigit(*f.p)) return -1;
  size_t n = 0;
  while (f.p < f.end && IsDigit(*f.p)) {
    n = n * 10 + size_t(*f.p++ - '0');
    // Checked after each digit, so n cannot overflow however long the digits run, and the result
    // fits a 32-bit long and the int casts in the messages.
    if (n > MAX_COUNT) ext::Fail(L, f.fn, "count too large in format");
  }
  return long(n);
}

[[noreturn]] void BadOption(lua_State* L, const Format& f, char c) {
  if (c > ' ' && c < 127) ext::Fail(L, f.fn, "invalid format option '%c'", int(c));
  ext::Fail(L, f.fn, "invalid format option (byte %d)", int(static_cast<unsigned char>(c)));
}

// Reads the next element, applying endianness and alignment controls on the
// way. False at the end of the format. `size` is 0 for 's' and for 'c0'.
bool Next(lua_State* L, Format& f, char& opt, size_t& size) {
  while (f.p < f.end) {
    char c = *f.p++;
    long n;
    switch (c) {
      case ' ':
        continue;
      case '<':
        f.little = true;
        continue;
      case '>':
        f.little = false;
        continue;
      case '!':
        n = ReadCount(L, f);
        if (n < 0) {
          // A bare '!' selects the platform's alignment, while "!4" selects 4. Zero needs its own
          // test below because it passes the power-of-two bit trick.
          f.align = NativeAlign();
        } else if (n == 0 || (n & (n - 1)) != 0) {
          ext::Fail(L, f.fn, "alignment %d is not a power of 2", int(n));
        } else {
          f.align = size_t(n);
        }
        continue;
      case 'b':
      case 'B':
      case 'x':
        size = 1;
        break;
      case 'h':
      case 'H':
        size = sizeof(short);
        break;
      case 'l':
      case 'L':
        size = sizeof(long);
        break;
      case 'T':
        size = sizeof(size_t);
        break;
      case 'f':
        size = sizeof(float);
        break;
      case 'd':
        size = sizeof(double);
        break;
      case 's':
        size = 0;
        break;
      case 'c':
        n = ReadCount(L, f);
        size = n < 0 ? 1 : size_t(n);
        break;
      case 'i':
      case 'I':
        n = ReadCount(L, f);
        if (n < 0) {
          size = sizeof(int);
        } else if (n < 1 || size_t(n) > MAX_INT_SIZE) {
          ext::Fail(L, f.fn, "integral size %d is out of limits [1,%d]", int(n), int(MAX_INT_SIZE));
        } else {
          size = size_t(n);
        }
        break;
      default:
        BadOption(L, f, c);
    }
    opt = c;
    return true;
  }
  return false;
}

// strchr would also match a zero byte, but Next() rejects that as a bad option before it gets
// here.
bool IsInteger(char opt) { return std::strchr("bBhHlLTiI", opt) != nullptr; }

// Zero bytes that bring `offset` to a multiple of min(size, align), taken
// down to a power of two for odd sizes such as i3.
size_t Padding(char opt, size_t offset, size_t size, size_t align) {
  if (!IsInteger(opt) && opt != 'f' && opt != 'd') return 0;
  // For i3 under "!4", a starts as 3 and drops to 2, so offset 5 needs (2 - 1) & 1 = 1 byte. With
  // the default align of 1 the result is 0.
  size_t a = size < align ? size : align;
  while (a & (a - 1)) a &= a - 1;
  return (a - (offset & (a - 1))) & (a - 1);
}

void AddBytes(luaL_Buffer* b, const uint8_t* bytes, size_t n, bool little) {
  // The bytes arrive least significant first for integers. For floats they arrive in memory order,
  // and the flag then means "keep this order".
  for (size_t i = 0; i < n; ++i) luaL_addchar(b, char(bytes[little ? i : n - 1 - i]));
}

constexpr const char* PACK = "struct.pack";
constexpr const char* UNPACK = "struct.unpack";
constexpr const char* SIZE = "struct.size";

int Pack(lua_State* L) {
  size_t len;
  const char* fmt = ext::CheckString(L, 1, PACK, &len);
  Format f{PACK, fmt, fmt + len, NativeLittle(), 1};
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  // Arguments are read by absolute index, because the buffer may keep pieces of the result on the
  // Lua stack above them.
  int arg = 1;
  size_t total = 0;
  char opt;
  size_t size;
  while (Next(L, f, opt, size)) {
    size_t pad = Padding(opt, total, size, f.align);
    for (size_t i = 0; i < pad; ++i) luaL_addchar(&b, '\0');
    total += pad;
    uint8_t bytes[MAX_INT_SIZE];
    if (IsInteger(opt)) {
      double d = ext::CheckNumber(L, ++arg, PACK);
      if (!std::isfinite(d)) ext::ArgFail(L, arg, PACK, "number %f has no integer representation", d);
      uint64_t bits = ToBits(d);
      // Narrow sizes keep the low bytes, so 300 packed as 'b' becomes 44. Sizes over 8 repeat the
      // sign: -1 as i16 is sixteen 0xff bytes.
      for (size_t i = 0; i < size; ++i) bytes[i] = i < 8 ? uint8_t(bits >> (8 * i)) : d < 0 ? 0xff : 0;
      AddBytes(&b, bytes, size, f.little);
    } else if (opt == 'x') {
      luaL_addchar(&b, '\0');
    } else if (opt == 'f') {
      float v = ext::ToFloat(ext::CheckNumber(L, ++arg, PACK));
      std::memcpy(bytes, &v, sizeof(v));
      // The float is already in native order, so it is reversed only when the format asks for the
      // other one.
      AddBytes(&b, bytes, sizeof(v), f.little == NativeLittle());
    } else if (opt == 'd') {
      double v = ext::CheckNumber(L, ++arg, PACK);
      std::memcpy(bytes, &v, sizeof(v));
      AddBytes(&b, bytes, sizeof(v), f.little == NativeLittle());
    } else {
      size_t l;
      const char* s = ext::CheckString(L, ++arg, PACK, &l);
      if (opt == 's') {
        // Unpack() ends an 's' at the first zero byte, so an embedded one would cut the string
        // short when read back.
        if (std::memchr(s, 0, l)) ext::ArgFail(L, arg, PACK, "string contains zeros");
        luaL_addlstring(&b, s, l);
        luaL_addchar(&b, '\0');
        // Counts the terminator as well, or the padding of later elements would be computed from
        // the wrong offset.
        size = l + 1;
      } else {
        if (size == 0) size = l;  // c0: the whole string
        if (l < size) ext::ArgFail(L, arg, PACK, "string too short");
        luaL_addlstring(&b, s, size);
      }
    }
    total += size;
  }
  luaL_pushresult(&b);
  return 1;
}

void Need(lua_State* L, size_t pos, size_t size, size_t len) {
  // Comparing pos first keeps len - pos from wrapping, and no sum of pos and size is formed that
  // could overflow.
  if (pos > len || size > len - pos) ext::Fail(L, UNPACK, "data string too short");
}

int Unpack(lua_State* L) {
  size_t len, dataLen;
  const char* fmt = ext::CheckString(L, 1, UNPACK, &len);
  const auto* data = reinterpret_cast<const uint8_t*>(ext::CheckString(L, 2, UNPACK, &dataLen));
  // Past either end is clamped: nothing left, or the whole string.
  constexpr int64_t LIMIT = int64_t(1) << 53;
  int64_t start = ext::OptInteger(L, 3, UNPACK, 1, -LIMIT, LIMIT);
  // A negative start counts from the end: -1 with 10 bytes of data becomes 10, which is offset 9.
  if (start < 0) start += int64_t(dataLen) + 1;
  if (start < 1) start = 1;
  size_t pos = size_t(start - 1);
  Format f{UNPACK, fmt, fmt + len, NativeLittle(), 1};
  int count = 0;
  char opt;
  size_t size;
  while (Next(L, f, opt, size)) {
    // One slot is for this element's value, the other for the position pushed after the loop.
    if (!lua_checkstack(L, 2)) ext::Fail(L, UNPACK, "too many results");
    size_t pad = Padding(opt, pos, size, f.align);
    Need(L, pos, pad, dataLen);
    pos += pad;
    if (IsInteger(opt)) {
      Need(L, pos, size, dataLen);
      uint64_t v = 0;
      // k is the significance of the byte: the bytes 01 02 read as '>h' give 2 + (1 << 8) = 258.
      // Bytes beyond the low eight are passed over.
      for (size_t k = 0; k < size && k < 8; ++k) v |= uint64_t(data[pos + (f.little ? k : size - 1 - k)]) << (8 * k);
      bool isSigned = opt >= 'a';
      // Lower-case options are signed: byte 0xff read as 'b' has bit 7 set, is filled with ones
      // above it and becomes -1. The size test avoids a shift by 64, which is undefined.
      if (isSigned && size < 8 && (v >> (8 * size - 1) & 1)) v |= ~uint64_t(0) << (8 * size);
      lua_pushnumber(L, isSigned ? double(int64_t(v)) : double(v));
      ++count;
    } else if (opt == 'x') {
      Need(L, pos, 1, dataLen);
    } else if (opt == 'f' || opt == 'd') {
      Need(L, pos, size, dataLen);
      uint8_t bytes[8];
      bool swap = f.little != NativeLittle();
      for (size_t k = 0; k < size; ++k) bytes[k] = data[pos + (swap ? size - 1 - k : k)];
      if (opt == 'f') {
        float v;
        std::memcpy(&v, bytes, sizeof(v));
        lua_pushnumber(L, v);
      } else {
        double v;
        std::memcpy(&v, bytes, sizeof(v));
        lua_pushnumber(L, v);
      }
      ++count;
    } else if (opt == 's') {
      // pos may already be at the end of the data, where there is nothing to search.
      const void* zero = pos < dataLen ? std::memchr(data + pos, 0, dataLen - pos) : nullptr;
      if (!zero) ext::Fail(L, UNPACK, "unfinished string in data");
      size = size_t(static_cast<const uint8_t*>(zero) - (data + pos)) + 1;
      lua_pushlstring(L, reinterpret_cast<const char*>(data + pos), size - 1);
      ++count;
    } else {  // c
      if (size == 0) {
        // c0: the length is the value read just before, which is not returned
        if (count == 0 || lua_type(L, -1) != LUA_TNUMBER)
          ext::Fail(L, UNPACK, "format 'c0' needs a previous numeric size");
        // The length leaves the results here: "bc0" on the byte 3 followed by "abc" returns "abc"
        // and 5, not the 3.
        double n = lua_tonumber(L, -1);
        lua_pop(L, 1);
        --count;
        // The negated comparison also catches NaN, and the bound by dataLen keeps the cast to
        // size_t within range.
        if (!(n >= 0) || n != std::floor(n) || n > double(dataLen)) ext::Fail(L, UNPACK, "data string too short");
        size = size_t(n);
      }
      Need(L, pos, size, dataLen);
      lua_pushlstring(L, reinterpret_cast<const char*>(data + pos), size);
      ++count;
    }
    pos += size;
  }
  // The 1-based position of the first unread byte, which a caller can pass as the third argument
  // to continue from there.
  lua_pushnumber(L, double(pos) + 1);
  return count + 1;
}

int Size(lua_State* L) {
  size_t len;
  const char* fmt = ext::CheckString(L, 1, SIZE, &len);
  Format f{SIZE, fmt, fmt + len, NativeLittle(), 1};
  size_t total = 0;
  char opt;
  size_t size;
  while (Next(L, f, opt, size)) {
    if (opt == 's' || (opt == 'c' && size == 0)) ext::ArgFail(L, 1, SIZE, "options 'c0' and 's' have no fixed size");
    // "!4bi4" gives 1 + 3 + 4 = 8. No padding is added after the last element, so "!4i4b" gives 5
    // where a C struct would take 8.
    total += Padding(opt, total, size, f.align) + size;
  }
  lua_pushnumber(L, double(total));
  return 1;
}

}  // namespace

}  // namespace skiff

extern "C" int luaopen_struct(lua_State* L) {
  static const luaL_Reg FUNCTIONS[] = {
      {"pack", skiff::Pack},
      {"unpack", skiff::Unpack},
      {"size", skiff::Size},
      {nullptr, nullptr},
  };
  lua_createtable(L, 0, 3);
  // With a null name, luaL_register fills the table on top of the stack and creates no global.
  luaL_register(L, nullptr, FUNCTIONS);
  return 1;
}
