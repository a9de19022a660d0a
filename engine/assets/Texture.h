#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace skiff {

// An image in memory: its size in pixels and its RGBA pixels (4 bytes a
// pixel, rows bottom to top). A texture loaded from a bundle keeps its
// PNG/JPEG bytes and decodes them on the first pixel access, so textures
// that are only measured never cost their pixel memory. A texture made by
// code (no bytes to decode) starts transparent black, its memory taken on
// the first pixel access.
//
// Pixel edits (SetPixel, SetPixels of colours, EditPixels) change the
// memory only; Apply() then sends the band of rows changed since the last
// Apply to the device copy, and nothing when no row changed.
class Texture final : public Object {
  SKIFF_OBJECT(Texture)
 public:
  Texture(int width = 0, int height = 0);
  // For scripts: a new texture kept with the engine's assets (freed by
  // UnloadUnusedAssets once nothing uses it); null for sides out of
  // 1..MAX_SIZE or without an engine.
  static Texture* Create(int width, int height);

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
  // Replaces everything: the next draw uploads the whole texture.
  bool SetPixels(std::vector<uint8_t> rgba);

  // The pixel at (x, y), origin bottom-left; a point off the texture reads
  // the nearest edge pixel, a texture without pixels (0, 0, 0, 0).
  Color GetPixel(int x, int y) const;
  // Off the texture: nothing. Channels are clamped to 0..1.
  void SetPixel(int x, int y, Color c);
  // Every pixel, row by row from the bottom.
  std::vector<Color> GetPixels() const;
  // False (logged, nothing changed) unless there are width * height colours.
  bool SetPixels(const std::vector<Color>& colors);
  // The pixels to edit in place, decoded or allocated first (null for an
  // empty texture or one whose bytes cannot be decoded). The caller marks
  // the rows it changed for Apply.
  uint8_t* EditPixels();
  void MarkRowsChanged(int firstRow, int lastRow);
  // Sends the rows changed since the last Apply to the device.
  void Apply();
  // Rows changed and not applied yet: first and count (0 when none).
  int pendingFirstRow() const { return mDirtyLast < mDirtyFirst ? 0 : mDirtyFirst; }
  int pendingRowCount() const { return mDirtyLast < mDirtyFirst ? 0 : mDirtyLast - mDirtyFirst + 1; }

  // Replaces size and pixels with a PNG or JPEG image, decoded at once.
  // False (logged, the texture unchanged) when the bytes are no image or do
  // not decode.
  bool LoadImage(std::vector<uint8_t> bytes);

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
  // Decodes `bytes` (rows bottom to top); false with `why`.
  static bool DecodeImage(const std::vector<uint8_t>& bytes, int& width, int& height, std::vector<uint8_t>& out,
                          std::string& why);
  // Edited pixels exist only here: never freed, never read again.
  void Own();

  int mWidth = 0;
  int mHeight = 0;
  uint64_t mVersion = 0;
  // Decoding is a cache fill behind a const accessor.
  mutable std::vector<uint8_t> mPixels;
  mutable std::vector<uint8_t> mEncoded;
  std::function<std::vector<uint8_t>()> mReload;
  int mDirtyFirst = 1, mDirtyLast = 0;  // rows changed since the last Apply
};

}  // namespace skiff
