#include "engine/assets/Sprite.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Sprite, Object::StaticType()) {
  t.describe("A region of a texture drawn as one picture.");
  t.field("texture", &Sprite::texture, "The texture it is cut from.");
  t.field("rect", &Sprite::rect, "The region in texture pixels, origin bottom-left.");
  t.field("pivot", &Sprite::pivot, "The pivot, as a fraction of the rect.");
  t.field("pixelsPerUnit", &Sprite::pixelsPerUnit, "Texture pixels per world unit.");
  t.field("border", &Sprite::border, "Nine-slice insets in pixels: left, bottom, right, top.");
  t.readOnly("worldSize", &Sprite::worldSize, "Size in world units.");
  t.readOnly("uv", &Sprite::uv, "The rect as fractions of the texture.");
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
