#pragma once
// 0-packing: the input, padded with zeros to whole 8-byte words, becomes per
// word a bit mask of its non-zero bytes followed by those bytes. Mask 0xFF is
// a raw run: a count byte N, then N+1 words copied as they are.
#include <cstddef>
#include <cstdint>

namespace skiff {

class SprotoPack {
 public:
  // Output bytes Pack() may write for `size` input bytes at most.
  static size_t PackBound(size_t size);
  // Returns the bytes written to `out` (room for PackBound(size)).
  static size_t Pack(const uint8_t* in, size_t size, uint8_t* out);

  // Checks a packed stream and gives its unpacked size (a multiple of 8);
  // false when a mask or run promises more bytes than remain.
  static bool UnpackedSize(const uint8_t* in, size_t size, size_t& outSize);
  // Unpacks a stream UnpackedSize() accepted.
  static void Unpack(const uint8_t* in, size_t size, uint8_t* out);
};

}  // namespace skiff
