#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace skiff {

// An image in memory: its size in pixels and, once something filled them,
// its RGBA pixels (4 bytes a pixel, rows bottom to top). Decoding and GPU
// upload belong to the asset loader and the render backend.
class Texture final : public Object {
  SKIFF_OBJECT(Texture)
 public:
  Texture(int width = 0, int height = 0);

  int width() const { return mWidth; }
  int height() const { return mHeight; }
  // Sets the size; drops pixels that no longer fit.
  void Resize(int width, int height);

  bool hasPixels() const { return !mPixels.empty(); }
  const std::vector<uint8_t>& pixels() const { return mPixels; }
  // False (and logged) when the data is not width * height * 4 bytes.
  bool SetPixels(std::vector<uint8_t> rgba);

 private:
  int mWidth = 0;
  int mHeight = 0;
  std::vector<uint8_t> mPixels;
};

}  // namespace skiff
