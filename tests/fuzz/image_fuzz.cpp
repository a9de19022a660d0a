// Texture images: any bytes are refused or decode to exactly width x height
// pixels of four bytes, and the pixels can be freed and decoded again.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/assets/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  skiff::Texture t(3, 5);
  if (!t.SetEncoded(bytes)) {
    if (t.width() != 3 || t.height() != 5 || t.hasPixels()) std::abort();
    return 0;
  }
  if (t.width() <= 0 || t.height() <= 0 || t.width() > skiff::Texture::MAX_SIZE ||
      t.height() > skiff::Texture::MAX_SIZE)
    std::abort();
  const size_t expected = static_cast<size_t>(t.width()) * static_cast<size_t>(t.height()) * 4;
  const size_t got = t.pixels().size();
  if (got != 0 && got != expected) std::abort();
  // Decoded again from the same bytes, the pixels are the same.
  if (got) {
    const std::vector<uint8_t> first = t.pixels();
    t.SetReloader([&bytes] { return bytes; });
    if (!t.ReleasePixels() || t.isDecoded() || t.pixels() != first) std::abort();
  }
  return 0;
}
