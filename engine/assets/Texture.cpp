#include "engine/assets/Texture.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/assets/ImageDecoder.h"
#include "engine/core/Console.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Texture, Object::StaticType()) {
  t.describe("An image in memory: its size in pixels and its pixels.");
  t.readOnly("width", &Texture::width, "Width in pixels.");
  t.readOnly("height", &Texture::height, "Height in pixels.");
  t.readOnly("isDecoded", &Texture::isDecoded, "Whether the pixels are in memory now.");
  t.method("Resize", &Texture::Resize, "Sets the size; pixels that no longer fit are dropped.")
      .params("width", "height");
  t.method("ReleasePixels", &Texture::ReleasePixels,
           "Frees the decoded pixels; false when nothing could bring them back.");
}

Texture::Texture(int width, int height) : mWidth(std::max(0, width)), mHeight(std::max(0, height)) {}

void Texture::Resize(int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (width == mWidth && height == mHeight) return;
  mWidth = width;
  mHeight = height;
  mPixels.clear();
  mEncoded.clear();
  ++mVersion;
}

bool Texture::SetPixels(std::vector<uint8_t> rgba) {
  const size_t expected = static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight) * 4;
  if (rgba.size() != expected) {
    Console::Error("Texture " + name() + ": " + std::to_string(rgba.size()) + " bytes of pixels for " +
                   std::to_string(mWidth) + "x" + std::to_string(mHeight));
    return false;
  }
  mPixels = std::move(rgba);
  mEncoded.clear();
  ++mVersion;
  return true;
}

namespace {

// The decoder trusts a JPEG's Huffman tables to hold at most 256 codes and
// writes past its tables when one holds more. Every table it could read
// starts after the bytes FF C4, so each such place is read the way it
// would read it (bytes past the end as zero) and refused when too big.
bool JpegTablesFit(const uint8_t* data, size_t size) {
  auto at = [&](size_t i) -> int { return i < size ? data[i] : 0; };
  for (size_t m = 0; m + 1 < size; ++m) {
    if (data[m] != 0xff || data[m + 1] != 0xc4) continue;
    size_t p = m + 2;
    long left = (at(p) << 8 | at(p + 1)) - 2;
    p += 2;
    while (left > 0 && p < size) {
      const int q = at(p);
      if ((q >> 4) > 1 || (q & 15) > 3) break;  // refused by the decoder itself
      int n = 0;
      for (int i = 0; i < 16; ++i) n += at(p + 1 + static_cast<size_t>(i));
      if (n > 256) return false;
      p += 17 + static_cast<size_t>(n);
      left -= 17 + n;
    }
  }
  return true;
}

}  // namespace

bool Texture::ReadHeader(const uint8_t* data, size_t size, int& width, int& height, std::string* why) {
  static constexpr uint8_t PNG[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  static constexpr uint8_t JPEG[] = {0xff, 0xd8, 0xff};
  auto startsWith = [&](const auto& magic) {
    return size >= sizeof(magic) && std::memcmp(data, magic, sizeof(magic)) == 0;
  };
  int channels = 0;
  width = height = 0;
  if (startsWith(JPEG) && !JpegTablesFit(data, size)) {
    if (why) *why = "damaged JPEG image (a Huffman table of more than 256 codes)";
    return false;
  }
  if (!(startsWith(PNG) || startsWith(JPEG)) || size > static_cast<size_t>(INT_MAX) ||
      !stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels) || width <= 0 || height <= 0) {
    if (why) *why = "not a PNG or JPEG image";
    return false;
  }
  if (width > MAX_SIZE || height > MAX_SIZE) {
    if (why)
      *why = std::to_string(width) + "x" + std::to_string(height) + " pixels, more than " + std::to_string(MAX_SIZE) +
             " a side";
    return false;
  }
  return true;
}

bool Texture::SetEncoded(std::vector<uint8_t> bytes) {
  int w = 0, h = 0;
  std::string why;
  if (!ReadHeader(bytes.data(), bytes.size(), w, h, &why)) {
    Console::Error("Texture " + name() + ": " + why);
    return false;
  }
  mWidth = w;
  mHeight = h;
  mPixels.clear();
  mEncoded = std::move(bytes);
  ++mVersion;
  return true;
}

const std::vector<uint8_t>& Texture::pixels() const {
  if (mPixels.empty() && mEncoded.empty() && mReload) mEncoded = mReload();
  if (mPixels.empty() && !mEncoded.empty()) Decode();
  return mPixels;
}

bool Texture::ReleasePixels() {
  if (mPixels.empty()) return true;
  if (!mReload) return false;
  std::vector<uint8_t>().swap(mPixels);
  return true;
}

void Texture::Decode() const {
  int w = 0, h = 0, channels = 0;
  // Bytes read again from the bundle get the same check as the first ones.
  std::string why;
  stbi_uc* data = nullptr;
  if (ReadHeader(mEncoded.data(), mEncoded.size(), w, h, &why)) {
    // Rows of up to 16-bit RGBA with their filter bytes, or the compressed
    // data twice over, whichever is more, plus room for the decoder's tables.
    const ImageDecoder::Budget budget(std::max(size_t(w) * size_t(h) * 8 + size_t(h) * 2, mEncoded.size() * 2) +
                                      (1 << 20));
    data = stbi_load_from_memory(mEncoded.data(), static_cast<int>(mEncoded.size()), &w, &h, &channels, 4);
    const char* reason = data ? nullptr : stbi_failure_reason();
    why = data ? "size changed" : reason ? reason : "damaged";
  }
  // The bytes are dropped either way: decoded they are no longer needed, and
  // a failed decode is reported once, not on every access.
  std::vector<uint8_t> encoded;
  encoded.swap(mEncoded);
  if (!data || w != mWidth || h != mHeight) {
    Console::Error("Texture " + name() + ": cannot decode image: " + why);
    stbi_image_free(data);
    return;
  }
  // stb_image yields rows top to bottom; textures keep them bottom to top.
  // One copy, row by row, with no zero fill before it.
  const size_t row = static_cast<size_t>(w) * 4;
  mPixels.clear();
  mPixels.reserve(row * static_cast<size_t>(h));
  for (int y = h - 1; y >= 0; --y) {
    const stbi_uc* from = data + row * static_cast<size_t>(y);
    mPixels.insert(mPixels.end(), from, from + row);
  }
  stbi_image_free(data);
}

}  // namespace skiff
