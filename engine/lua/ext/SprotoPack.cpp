#include "engine/lua/ext/SprotoPack.h"

#include <bit>
#include <cstring>

namespace skiff {

namespace {

constexpr size_t MAX_RUN = 256;  // words in one raw run
// After a full word, following words with this many non-zero bytes join the
// raw run: a mask would save at most one byte on them, and staying in the
// run saves the new run header when full words follow.
constexpr int RUN_MIN_NONZERO = 6;

// The word at `i`, zero padded past the end of the input.
const uint8_t* Word(const uint8_t* in, size_t size, size_t i, uint8_t* pad) {
  const size_t at = i * 8;
  if (size - at >= 8) return in + at;
  std::memset(pad, 0, 8);
  std::memcpy(pad, in + at, size - at);
  return pad;
}

int NonZero(const uint8_t* w, uint8_t& mask) {
  mask = 0;
  for (int b = 0; b < 8; ++b)
    if (w[b] != 0) mask = static_cast<uint8_t>(mask | (1u << b));
  return std::popcount(static_cast<unsigned>(mask));
}

}  // namespace

size_t SprotoPack::PackBound(size_t size) {
  // A lone full word costs 10 bytes; nothing costs more per word.
  return (size + 7) / 8 * 10;
}

size_t SprotoPack::Pack(const uint8_t* in, size_t size, uint8_t* out) {
  const size_t words = (size + 7) / 8;
  uint8_t pad[8];
  uint8_t* o = out;
  size_t i = 0;
  while (i < words) {
    const uint8_t* w = Word(in, size, i, pad);
    uint8_t mask = 0;
    const int n = NonZero(w, mask);
    if (n < 8) {
      *o++ = mask;
      for (int b = 0; b < 8; ++b)
        if (w[b] != 0) *o++ = w[b];
      ++i;
      continue;
    }
    *o++ = 0xFF;
    uint8_t* count = o++;
    std::memcpy(o, w, 8);
    o += 8;
    size_t run = 1;
    for (++i; i < words && run < MAX_RUN; ++i, ++run) {
      const uint8_t* next = Word(in, size, i, pad);
      uint8_t m = 0;
      if (NonZero(next, m) < RUN_MIN_NONZERO) break;
      std::memcpy(o, next, 8);
      o += 8;
    }
    *count = static_cast<uint8_t>(run - 1);
  }
  return static_cast<size_t>(o - out);
}

bool SprotoPack::UnpackedSize(const uint8_t* in, size_t size, size_t& outSize) {
  size_t total = 0;
  size_t i = 0;
  while (i < size) {
    const uint8_t mask = in[i++];
    if (mask == 0xFF) {
      if (i >= size) return false;
      const size_t bytes = (static_cast<size_t>(in[i++]) + 1) * 8;
      if (size - i < bytes) return false;
      i += bytes;
      total += bytes;
    } else {
      const size_t bytes = static_cast<size_t>(std::popcount(static_cast<unsigned>(mask)));
      if (size - i < bytes) return false;
      i += bytes;
      total += 8;
    }
  }
  outSize = total;
  return true;
}

void SprotoPack::Unpack(const uint8_t* in, size_t size, uint8_t* out) {
  size_t i = 0;
  while (i < size) {
    const uint8_t mask = in[i++];
    if (mask == 0xFF) {
      const size_t bytes = (static_cast<size_t>(in[i++]) + 1) * 8;
      std::memcpy(out, in + i, bytes);
      out += bytes;
      i += bytes;
      continue;
    }
    for (int b = 0; b < 8; ++b) *out++ = (mask & (1u << b)) ? in[i++] : 0;
  }
}

}  // namespace skiff
