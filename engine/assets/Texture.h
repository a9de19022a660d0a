#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace skiff {

// An image in memory: its size in pixels and its RGBA pixels (4 bytes a
// pixel, rows bottom to top). A texture loaded from a bundle keeps its
// PNG/JPEG bytes and decodes them on the first pixel access, so textures
// that are only measured never cost their pixel memory.
class Texture final : public Object {
  SKIFF_OBJECT(Texture)
 public:
  Texture(int width = 0, int height = 0);

  int width() const { return mWidth; }
  int height() const { return mHeight; }
  // Sets the size; drops pixels (and encoded bytes) that no longer fit.
  void Resize(int width, int height);

  // Pixels are in memory or can be decoded from the encoded bytes.
  bool hasPixels() const { return !mPixels.empty() || !mEncoded.empty(); }
  // Pixels are in memory now.
  bool isDecoded() const { return !mPixels.empty(); }
  // Decodes the encoded bytes on first use; empty when there is nothing
  // to decode or decoding failed (logged once).
  const std::vector<uint8_t>& pixels() const;
  // False (and logged) when the data is not width * height * 4 bytes.
  bool SetPixels(std::vector<uint8_t> rgba);

  // Takes PNG or JPEG bytes: the size is read from the header at once, the
  // pixels on demand. False (logged, texture unchanged) when ReadHeader
  // refuses them.
  bool SetEncoded(std::vector<uint8_t> bytes);
  // The size of a PNG or JPEG image from its header. False, with `why`, for
  // other formats, unreadable or damaged headers and sides beyond MAX_SIZE
  // pixels.
  static constexpr int MAX_SIZE = 8192;
  static bool ReadHeader(const uint8_t* data, size_t size, int& width, int& height, std::string* why = nullptr);
  const std::vector<uint8_t>& encoded() const { return mEncoded; }
  // Changes whenever the size or the pixels do (not when they are only
  // decoded or released), so a device copy knows when it is stale.
  uint64_t version() const { return mVersion; }

  // Where the encoded bytes can be read again (the bundle entry), so the
  // pixels may be freed and decoded anew on their next use.
  void SetReloader(std::function<std::vector<uint8_t>()> reload) { mReload = std::move(reload); }
  // Frees the decoded pixels. False when nothing could bring them back.
  bool ReleasePixels();

 private:
  void Decode() const;

  int mWidth = 0;
  int mHeight = 0;
  uint64_t mVersion = 0;
  // Decoding is a cache fill behind a const accessor.
  mutable std::vector<uint8_t> mPixels;
  mutable std::vector<uint8_t> mEncoded;
  std::function<std::vector<uint8_t>()> mReload;
};

}  // namespace skiff
