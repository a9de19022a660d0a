/*
 * Cuts the pixels under a sprite's rectangle into a texture of their own, with a new sprite
 * spanning the whole copy. Make builds both in locals and swaps them in only after its last check,
 * so a failed call leaves the earlier pair untouched.
 */
#include "shell/world/MaskTexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace skiff::shell {

MaskTexture::~MaskTexture() { Clear(); }

void MaskTexture::Clear() {
  // The sprite points at the texture: it goes first.
  mSprite.reset();
  mTexture.reset();
}

bool MaskTexture::Make(const Sprite& source) {
  const Texture* from = source.texture.get();
  if (!from || from->width() <= 0 || from->height() <= 0) return false;
  const Rect r = source.rect;
  if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height)) return false;
  // Whole pixels, inside the texture.
  const int x0 = std::clamp(static_cast<int>(std::floor(std::clamp(r.x, -1.0f, 1e6f))), 0, from->width());
  const int y0 = std::clamp(static_cast<int>(std::floor(std::clamp(r.y, -1.0f, 1e6f))), 0, from->height());
  // The lower limit x0 keeps the width from going negative. With x 2.5 and width 4 in a texture 16
  // wide, x0 is 2 and x1 is lround(6.5) = 7, so five columns are copied.
  const int x1 = std::clamp(static_cast<int>(std::lround(std::clamp(r.x + r.width, -1.0f, 1e6f))), x0, from->width());
  const int y1 = std::clamp(static_cast<int>(std::lround(std::clamp(r.y + r.height, -1.0f, 1e6f))), y0, from->height());
  const int w = x1 - x0, h = y1 - y0;
  if (w <= 0 || h <= 0) return false;
  const std::vector<uint8_t>& px = from->pixels();
  const size_t srcRow = static_cast<size_t>(from->width()) * 4;
  // The row copy assumes four bytes per pixel; a shorter buffer would be read past its end.
  if (px.size() != srcRow * static_cast<size_t>(from->height())) return false;

  const size_t row = static_cast<size_t>(w) * 4;
  std::vector<uint8_t> copy(row * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    std::memcpy(copy.data() + row * static_cast<size_t>(y),
                px.data() + srcRow * static_cast<size_t>(y0 + y) + static_cast<size_t>(x0) * 4, row);
  auto texture = std::make_unique<Texture>(w, h);
  texture->setName(from->name() + " (mask)");
  if (!texture->SetPixels(std::move(copy))) return false;
  auto sprite = std::make_unique<Sprite>(texture.get(), Rect{0, 0, static_cast<float>(w), static_cast<float>(h)},
                                         source.pivot, source.pixelsPerUnit);
  sprite->setName(source.name());
  sprite->border = source.border;
  // Nothing reads source from here on, so it may be this object's own sprite.
  Clear();
  mTexture = std::move(texture);
  mSprite = std::move(sprite);
  return true;
}

}  // namespace skiff::shell
