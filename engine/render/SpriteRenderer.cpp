#include "engine/render/SpriteRenderer.h"

#include <algorithm>

namespace skiff {

SKIFF_DEFINE_TYPE(SpriteRenderer, Renderer::StaticType()) {
  t.describe("Draws a sprite at its object's transform.");
  t.field("sprite", &SpriteRenderer::sprite, "The sprite drawn.");
  t.field("color", &SpriteRenderer::color, "The tint.");
}

Rect SpriteRenderer::bounds() const {
  const Sprite* s = sprite.get();
  const Vector3 pos = transform()->position();
  if (!s) return {pos.x, pos.y, 0, 0};
  const Vector2 size = s->worldSize();
  const Vector2 lo = -Vector2::Scale(size, s->pivot);
  const Matrix4x4 m = transform()->localToWorldMatrix();
  const Vector3 corners[4] = {m.MultiplyPoint({lo.x, lo.y, 0}), m.MultiplyPoint({lo.x + size.x, lo.y, 0}),
                              m.MultiplyPoint({lo.x, lo.y + size.y, 0}),
                              m.MultiplyPoint({lo.x + size.x, lo.y + size.y, 0})};
  return BoundsXY(corners, 4);
}

bool SpriteRenderer::BuildDraw(DrawItem& out) const {
  const Sprite* s = sprite.get();
  if (!s) return false;
  out.space = DrawSpace::World;
  out.rect = bounds();
  out.color = color;
  out.alpha = color.a;
  out.texture = s->texture;
  out.uv = s->uv();
  return true;
}

}  // namespace skiff
