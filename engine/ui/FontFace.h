#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/Texture.h"
#include "engine/core/Math.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace skiff {

// One glyph at one pixel size, placed in its face's atlas.
struct GlyphInfo {
  bool drawn = false;  // false: nothing to draw (space, missing glyph)
  int width = 0, height = 0;
  int bearingX = 0, bearingY = 0;  // from the pen to the top-left corner, y up
  float advance = 0;               // pixels to the next pen position
  int atlasX = 0, atlasY = 0;      // bottom-left corner in the atlas
};

struct FaceMetrics {
  float ascender = 0;   // pixels above the baseline
  float descender = 0;  // pixels below it (negative)
  float lineHeight = 0;
};

// A FreeType face over its own copy of a font file, with a glyph atlas:
// glyphs are rasterised on first use into an RGBA texture (white, the
// coverage in alpha), which grows when full and starts over at its largest
// size (once between flushes; glyphs that still do not fit are not drawn).
// Pixel sizes are clamped to 1..MAX_PIXEL_SIZE.
class FontFace {
 public:
  static constexpr int MAX_PIXEL_SIZE = 256;
  static constexpr int MAX_ATLAS = 2048;

  // Null, with `why` set, when FreeType cannot read the bytes.
  static std::unique_ptr<FontFace> Open(FT_Library lib, std::vector<uint8_t> bytes, std::string* why);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  const GlyphInfo& Glyph(char32_t codePoint, int pixelSize);
  FaceMetrics Metrics(int pixelSize);
  // Where a glyph's pixels are, as texture fractions (origin bottom-left).
  Rect GlyphUv(const GlyphInfo& g) const;

  // Pushes glyphs added since the last call into the atlas texture.
  void Flush();
  Texture* atlas() { return mAtlas.get(); }
  int atlasWidth() const { return mWidth; }
  int atlasHeight() const { return mHeight; }
  // Bumped each time the atlas started over; uvs from before are stale.
  int generation() const { return mGeneration; }

 private:
  FontFace() = default;
  bool SetSize(int pixelSize);
  bool Place(int w, int h, int* x, int* y);
  void Grow();
  void Reset();

  FT_Face mFace = nullptr;
  std::vector<uint8_t> mBytes;  // FreeType reads from these while the face lives
  int mCurrentSize = 0;
  std::unordered_map<uint64_t, GlyphInfo> mGlyphs;  // (pixel size << 32) | code point
  std::vector<uint8_t> mPixels;                     // RGBA, rows bottom to top
  int mWidth = 256, mHeight = 256;
  int mPenX = 1, mPenY = 1, mRowHeight = 0;  // shelf packing from the bottom row up
  bool mDirty = true;
  bool mResetSinceFlush = false;
  int mGeneration = 0;
  std::unique_ptr<Texture> mAtlas;
};

}  // namespace skiff
