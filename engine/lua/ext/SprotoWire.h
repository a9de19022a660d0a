#pragma once
// Reading one encoded struct: the 16-bit entry count, the entries and the
// data chunks they refer to. Open() checks every length against the input
// once, so iterating afterwards never reads past the buffer.
#include <cstddef>
#include <cstdint>

namespace skiff {

namespace sprotowire {

inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t Get64(const uint8_t* p) {
  return static_cast<uint64_t>(Get32(p)) | (static_cast<uint64_t>(Get32(p + 4)) << 32);
}
inline void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
inline void Put64(uint8_t* p, uint64_t v) {
  Put32(p, static_cast<uint32_t>(v));
  Put32(p + 4, static_cast<uint32_t>(v >> 32));
}

// Largest integer stored inline in an entry ((v + 1) * 2 must stay below 0x10000).
constexpr int64_t MAX_INLINE = 0x7FFE;
// Tags one odd entry can skip.
constexpr int64_t MAX_SKIP = 0x8000;

}  // namespace sprotowire

// One present value of a struct.
struct SprotoWireValue {
  int64_t tag = 0;
  bool isInline = false;
  int64_t value = 0;              // when inline
  const uint8_t* data = nullptr;  // when in the data part
  uint32_t size = 0;
};

class SprotoWire {
 public:
  // False when the header, an entry or a data chunk runs past `size`.
  bool Open(const uint8_t* data, size_t size);
  // The next present value in ascending tag order; false at the end.
  bool Next(SprotoWireValue& out);
  // Bytes the whole struct occupies (header, entries and data part).
  size_t consumed() const { return mConsumed; }

  // Reads an integer value: inline, or a 4-byte (sign-extended) or 8-byte chunk.
  static bool ReadInteger(const SprotoWireValue& v, int64_t& out);

 private:
  const uint8_t* mEntries = nullptr;
  const uint8_t* mChunk = nullptr;
  int mCount = 0;
  int mIndex = 0;
  int64_t mTag = -1;
  size_t mConsumed = 0;
};

}  // namespace skiff
