#include "engine/assets/Texture.h"

#include <algorithm>

#include "engine/core/Console.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Texture, nullptr) {}

Texture::Texture(int width, int height) : mWidth(std::max(0, width)), mHeight(std::max(0, height)) {}

void Texture::Resize(int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (width == mWidth && height == mHeight) return;
  mWidth = width;
  mHeight = height;
  mPixels.clear();
}

bool Texture::SetPixels(std::vector<uint8_t> rgba) {
  const size_t expected = static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight) * 4;
  if (rgba.size() != expected) {
    Console::Error("Texture " + name() + ": " + std::to_string(rgba.size()) + " bytes of pixels for " +
                   std::to_string(mWidth) + "x" + std::to_string(mHeight));
    return false;
  }
  mPixels = std::move(rgba);
  return true;
}

}  // namespace skiff
