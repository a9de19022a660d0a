#pragma once
// Byte-order conversions for the wire: GetBigEndian(x) is x in big-endian
// byte order on this host, GetLittleEndian(x) in little-endian order (each
// is its own inverse). Floats are reversed by their IEEE-754 bytes.
#include <bit>
#include <cstdint>
#include <cstring>

namespace skiff::shell {

class Converter {
 public:
  template <class T>
  static T Reverse(T x) {
    unsigned char b[sizeof(T)];
    std::memcpy(b, &x, sizeof(T));
    for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(b[i], b[sizeof(T) - 1 - i]);
    std::memcpy(&x, b, sizeof(T));
    return x;
  }
  template <class T>
  static T ToBig(T x) {
    return std::endian::native == std::endian::little ? Reverse(x) : x;
  }
  template <class T>
  static T ToLittle(T x) {
    return std::endian::native == std::endian::big ? Reverse(x) : x;
  }

  static int32_t GetBigEndian(int32_t v) { return ToBig(v); }
  static uint16_t GetBigEndian(uint16_t v) { return ToBig(v); }
  static uint32_t GetBigEndian(uint32_t v) { return ToBig(v); }
  static int64_t GetBigEndian(int64_t v) { return ToBig(v); }
  static double GetBigEndian(double v) { return ToBig(v); }
  static float GetBigEndian(float v) { return ToBig(v); }
  static int32_t GetLittleEndian(int32_t v) { return ToLittle(v); }
  static uint32_t GetLittleEndian(uint32_t v) { return ToLittle(v); }
  static uint16_t GetLittleEndian(uint16_t v) { return ToLittle(v); }
  static double GetLittleEndian(double v) { return ToLittle(v); }
};

}  // namespace skiff::shell
