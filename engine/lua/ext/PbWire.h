#pragma once
// Protocol-buffer wire primitives shared by the schema loader, the decoder
// and the encoder: varints, zigzag, fixed-width little-endian values.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace skiff::pb {

enum WireType : uint32_t {
  WIRE_VARINT = 0,
  WIRE_I64 = 1,
  WIRE_LEN = 2,
  WIRE_SGROUP = 3,
  WIRE_EGROUP = 4,
  WIRE_I32 = 5,
};

constexpr uint32_t MAX_FIELD_NUMBER = (1u << 29) - 1;
// Deepest message nesting the decoder and encoder follow; deeper input is an
// error rather than a native stack overflow.
constexpr int MAX_DEPTH = 100;

// Reads a varint of at most 10 bytes; nullptr when truncated or too long.
inline const uint8_t* ReadVarint(const uint8_t* p, const uint8_t* end, uint64_t& out) {
  if (p < end && *p < 0x80) {
    out = *p;
    return p + 1;
  }
  uint64_t v = 0;
  for (int shift = 0; shift < 70 && p < end; shift += 7) {
    uint8_t b = *p++;
    v |= uint64_t(b & 0x7f) << shift;
    if (b < 0x80) {
      out = v;
      return p;
    }
  }
  return nullptr;
}

inline int VarintSize(uint64_t v) {
  int n = 1;
  while (v >= 0x80) {
    v >>= 7;
    ++n;
  }
  return n;
}

// Writes the varint at p (room for 10 bytes) and returns the end.
inline uint8_t* WriteVarint(uint8_t* p, uint64_t v) {
  while (v >= 0x80) {
    *p++ = uint8_t(v) | 0x80;
    v >>= 7;
  }
  *p++ = uint8_t(v);
  return p;
}

inline uint64_t ZigZag64(int64_t v) { return (uint64_t(v) << 1) ^ uint64_t(v >> 63); }
inline int64_t UnZigZag64(uint64_t v) { return int64_t(v >> 1) ^ -int64_t(v & 1); }
inline uint32_t ZigZag32(int32_t v) { return (uint32_t(v) << 1) ^ uint32_t(v >> 31); }
inline int32_t UnZigZag32(uint32_t v) { return int32_t(v >> 1) ^ -int32_t(v & 1); }

inline uint32_t LoadLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint64_t LoadLE64(const uint8_t* p) { return uint64_t(LoadLE32(p)) | uint64_t(LoadLE32(p + 4)) << 32; }
inline void StoreLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void StoreLE64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}

inline float BitsToFloat(uint32_t v) {
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}
inline double BitsToDouble(uint64_t v) {
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}
inline uint32_t FloatToBits(float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}
inline uint64_t DoubleToBits(double d) {
  uint64_t v;
  std::memcpy(&v, &d, 8);
  return v;
}

// A Lua number as a 64-bit two's complement integer, truncated toward zero
// (-1 and 2^64-1 give the same bits). Numbers beyond both int64 and uint64
// saturate, so 2^64 (what the largest uint64 becomes as a double) encodes
// back as the largest uint64; NaN gives 0.
inline uint64_t NumberToBits64(double d) {
  constexpr double TWO63 = 9223372036854775808.0;
  constexpr double TWO64 = 18446744073709551616.0;
  if (!(d == d)) return 0;
  if (d >= -TWO63 && d < TWO63) return uint64_t(int64_t(d));
  if (d >= TWO63 && d < TWO64) return uint64_t(d);
  return d > 0 ? ~uint64_t(0) : uint64_t(1) << 63;
}

}  // namespace skiff::pb
