#include "engine/assets/Sprite.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Sprite, nullptr) {
  t.field("texture", &Sprite::texture);
  t.field("rect", &Sprite::rect);
  t.field("pivot", &Sprite::pivot);
  t.field("pixelsPerUnit", &Sprite::pixelsPerUnit);
  t.field("border", &Sprite::border);
}

Sprite::Sprite(Texture* tex, Rect r, Vector2 p, float ppu) : texture(tex), rect(r), pivot(p), pixelsPerUnit(ppu) {
  if (tex && r.width <= 0 && r.height <= 0)
    rect = {0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())};
}

Vector2 Sprite::worldSize() const {
  const float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
  return rect.size() / ppu;
}

Rect Sprite::uv() const {
  const Texture* tex = texture.get();
  if (!tex || tex->width() <= 0 || tex->height() <= 0) return {0, 0, 1, 1};
  const float w = static_cast<float>(tex->width()), h = static_cast<float>(tex->height());
  return {rect.x / w, rect.y / h, rect.width / w, rect.height / h};
}

}  // namespace skiff
