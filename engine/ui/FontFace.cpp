/*
 * Rasterises glyphs with FreeType into a pixel buffer in memory and copies that buffer to a
 * texture on demand. Glyph is the main path: it answers from its map or renders the bitmap, asks
 * Place for a spot and writes the pixels. Place calls Grow when the atlas is full, and Glyph falls
 * back to Reset once growing has ended. All of them only mark the buffer dirty; the texture
 * changes when Flush runs, so Flush has to come after the frame's glyphs were requested and before
 * they are drawn.
 */
#include "engine/ui/FontFace.h"

#include <algorithm>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace skiff {

std::unique_ptr<FontFace> FontFace::Open(FT_Library lib, std::vector<uint8_t> bytes, std::string* why) {
  std::unique_ptr<FontFace> f(new FontFace());
  // Moved in before the face is opened: FreeType keeps pointing into this memory and does not copy
  // it.
  f->mBytes = std::move(bytes);
  if (!lib || f->mBytes.empty() ||
      FT_New_Memory_Face(lib, f->mBytes.data(), static_cast<FT_Long>(f->mBytes.size()), 0, &f->mFace) != 0) {
    // Keeps the destructor from closing a face that was never opened.
    f->mFace = nullptr;
    if (why) *why = "not a font FreeType can read";
    return nullptr;
  }
  FT_Select_Charmap(f->mFace, FT_ENCODING_UNICODE);
  f->mPixels.assign(static_cast<size_t>(f->mWidth) * f->mHeight * 4, 0);
  f->mAtlas = std::make_unique<Texture>(f->mWidth, f->mHeight);
  f->mAtlas->setName("FontAtlas");
  return f;
}

FontFace::~FontFace() {
  if (mFace) FT_Done_Face(mFace);
}

// The FreeType face has one current size shared by Metrics and Glyph, so each sets it before
// reading. On failure mCurrentSize stays as it was and the next call tries again.
bool FontFace::SetSize(int pixelSize) {
  if (pixelSize == mCurrentSize) return true;
  if (FT_Set_Pixel_Sizes(mFace, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
  mCurrentSize = pixelSize;
  return true;
}

FaceMetrics FontFace::Metrics(int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, MAX_PIXEL_SIZE);
  FaceMetrics m;
  if (!SetSize(pixelSize)) {
    m.ascender = static_cast<float>(pixelSize) * 0.8f;
    m.descender = -static_cast<float>(pixelSize) * 0.2f;
    m.lineHeight = static_cast<float>(pixelSize);
    return m;
  }
  // FreeType counts these in 1/64 pixel, so 1216 is 19 pixels.
  const FT_Size_Metrics& s = mFace->size->metrics;
  m.ascender = static_cast<float>(s.ascender) / 64.0f;
  m.descender = static_cast<float>(s.descender) / 64.0f;
  m.lineHeight = static_cast<float>(s.height) / 64.0f;
  return m;
}

// Fractions of the atlas size at this moment: a glyph at x 64 starts at 0.25 while the atlas is
// 256 wide and at 0.125 once it is 512 wide.
Rect FontFace::GlyphUv(const GlyphInfo& g) const {
  const float w = static_cast<float>(mWidth), h = static_cast<float>(mHeight);
  return {static_cast<float>(g.atlasX) / w, static_cast<float>(g.atlasY) / h, static_cast<float>(g.width) / w,
          static_cast<float>(g.height) / h};
}

// The returned reference points into mGlyphs and is good until a Reset, which a later call for a
// new glyph can cause; copy what must last longer.
const GlyphInfo& FontFace::Glyph(char32_t codePoint, int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, MAX_PIXEL_SIZE);
  const uint64_t key = (static_cast<uint64_t>(pixelSize) << 32) | codePoint;
  if (auto it = mGlyphs.find(key); it != mGlyphs.end()) return it->second;
  GlyphInfo g;
  const FT_UInt index = FT_Get_Char_Index(mFace, codePoint);
  if (index != 0 && SetSize(pixelSize) && FT_Load_Glyph(mFace, index, FT_LOAD_DEFAULT) == 0 &&
      FT_Render_Glyph(mFace->glyph, FT_RENDER_MODE_NORMAL) == 0) {
    const FT_GlyphSlot slot = mFace->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.advance = static_cast<float>(slot->advance.x) / 64.0f;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    g.bearingX = slot->bitmap_left;
    g.bearingY = slot->bitmap_top;
    if (g.width > 0 && g.height > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
      int x = 0, y = 0;
      bool placed = Place(g.width, g.height, &x, &y);
      // Full: every glyph goes and the ones in use come back on their next
      // use. Once a frame at most, so text that needs more glyphs than the
      // atlas holds draws what fits instead of clearing it again and again.
      if (!placed && !mResetSinceFlush) {
        Reset();
        mResetSinceFlush = true;
        placed = Place(g.width, g.height, &x, &y);
      }
      // Remembered as not drawn but with its advance, so the text keeps its spacing. The entry
      // stays until the next Reset.
      if (!placed) return mGlyphs[key] = GlyphInfo{false, 0, 0, 0, 0, g.advance};
      g.atlasX = x;
      g.atlasY = y;
      g.drawn = true;
      // The bitmap's first row is its top; atlas rows go bottom to top.
      for (int row = 0; row < g.height; ++row) {
        const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
        // For a glyph 10 rows high at y 1, bitmap row 0 lands in atlas row 10 and row 9 in atlas
        // row 1.
        uint8_t* dst = &mPixels[(static_cast<size_t>(y + g.height - 1 - row) * mWidth + x) * 4];
        for (int col = 0; col < g.width; ++col) {
          dst[col * 4 + 0] = dst[col * 4 + 1] = dst[col * 4 + 2] = 255;
          dst[col * 4 + 3] = src[col];
        }
      }
      mDirty = true;
    } else {
      // A space ends up here: no pixels and no atlas room, just the advance.
      g.width = g.height = 0;
    }
  } else if (index == 0 && codePoint != U'\n' && codePoint != U'\r') {
    // Missing from the font: keeps its place with the width of a space.
    g.advance = Glyph(U' ', pixelSize).advance;
  }
  return mGlyphs[key] = g;
}

// Fills shelves from left to right with a pixel free between glyphs, so filtering does not pick up
// a neighbour. False means the atlas is at its largest and still has no room; x and y are then
// untouched.
bool FontFace::Place(int w, int h, int* x, int* y) {
  for (;;) {
    // In a 256 wide atlas with the pen at 250, a glyph 10 wide would need 261 and moves to the
    // next shelf.
    if (mPenX + w + 1 > mWidth) {  // next shelf
      mPenY += mRowHeight + 1;
      mPenX = 1;
      mRowHeight = 0;
    }
    if (w + 2 <= mWidth && mPenY + h + 1 <= mHeight) {
      *x = mPenX;
      *y = mPenY;
      mPenX += w + 1;
      mRowHeight = std::max(mRowHeight, h);
      return true;
    }
    if (mWidth >= MAX_ATLAS && mHeight >= MAX_ATLAS) return false;
    Grow();
  }
}

void FontFace::Grow() {
  // Doubling the height keeps every row where it was; the width doubles
  // when the height caught up, so shelves get longer.
  const int newW = mHeight > mWidth ? std::min(mWidth * 2, MAX_ATLAS) : mWidth;
  // Sizes go 256x256, 256x512, 512x512, 512x1024 and so on up to 2048x2048. Placed glyphs keep
  // their pixel positions.
  const int newH = mHeight > mWidth ? mHeight : std::min(mHeight * 2, MAX_ATLAS);
  std::vector<uint8_t> grown(static_cast<size_t>(newW) * newH * 4, 0);
  for (int row = 0; row < mHeight; ++row)
    std::memcpy(&grown[static_cast<size_t>(row) * newW * 4], &mPixels[static_cast<size_t>(row) * mWidth * 4],
                static_cast<size_t>(mWidth) * 4);
  mPixels.swap(grown);
  mWidth = newW;
  mHeight = newH;
  mDirty = true;
}

void FontFace::Reset() {
  mGlyphs.clear();
  std::fill(mPixels.begin(), mPixels.end(), 0);
  mPenX = mPenY = 1;
  mRowHeight = 0;
  mDirty = true;
  // Tells holders of old uvs to ask again; the atlas keeps its size and starts empty.
  ++mGeneration;
}

void FontFace::Flush() {
  // Cleared even when nothing is dirty, as it opens the next frame's chance to reset.
  mResetSinceFlush = false;
  if (!mDirty) return;
  mDirty = false;
  // Resizing waits until here, so several growths in one frame cost one resize.
  if (mAtlas->width() != mWidth || mAtlas->height() != mHeight) mAtlas->Resize(mWidth, mHeight);
  mAtlas->SetPixels(mPixels);
}

}  // namespace skiff
