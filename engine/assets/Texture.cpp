#include "engine/assets/Texture.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include <stb/stb_image.h>

#include "engine/core/Console.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Texture, Object::StaticType()) {
  t.describe("An image in memory: its size in pixels and its pixels.");
  t.readOnly("width", &Texture::width, "Width in pixels.");
  t.readOnly("height", &Texture::height, "Height in pixels.");
  t.readOnly("isDecoded", &Texture::isDecoded, "Whether the pixels are in memory now.");
  t.method("Resize", &Texture::Resize, "Sets the size; pixels that no longer fit are dropped.");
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

bool Texture::SetEncoded(std::vector<uint8_t> bytes) {
  int w = 0, h = 0, channels = 0;
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX) ||
      !stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels) || w <= 0 || h <= 0) {
    Console::Error("Texture " + name() + ": not a PNG or JPEG image");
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
  stbi_uc* data = stbi_load_from_memory(mEncoded.data(), static_cast<int>(mEncoded.size()), &w, &h, &channels, 4);
  // The bytes are dropped either way: decoded they are no longer needed, and
  // a failed decode is reported once, not on every access.
  std::vector<uint8_t> encoded;
  encoded.swap(mEncoded);
  if (!data || w != mWidth || h != mHeight) {
    Console::Error("Texture " + name() + ": cannot decode image: " +
                   (data ? std::string("size changed") : std::string(stbi_failure_reason())));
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
