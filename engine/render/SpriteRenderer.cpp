/*
 * Turns a sprite and its object's transform into one textured world quad. Corners places the
 * sprite's rectangle in world space, and both bounds and BuildDraw take their rect from it, so the
 * two agree. Flips change texture coordinates only.
 */
#include "engine/render/SpriteRenderer.h"

#include <algorithm>

#include "engine/core/Transform.h"

namespace skiff {

SKIFF_DEFINE_TYPE(SpriteRenderer, Renderer::StaticType()) {
  t.describe("Draws a sprite at its object's transform.");
  t.field("sprite", &SpriteRenderer::sprite, "The sprite drawn.");
  t.field("color", &SpriteRenderer::color, "The tint.");
  t.field("flipX", &SpriteRenderer::flipX, "Mirrors the picture left to right.");
  t.field("flipY", &SpriteRenderer::flipY, "Mirrors the picture top to bottom.");
}

bool SpriteRenderer::Corners(Vector3 out[4]) const {
  const Sprite* s = sprite.get();
  if (!s) return false;
  const Vector2 size = s->worldSize();
  // The pivot is a fraction of the size: size (2, 4) with pivot (0.5, 0) gives lo = (-1, 0),
  // putting the object's position mid bottom edge.
  const Vector2 lo = -Vector2::Scale(size, s->pivot);
  const Matrix4x4 m = transform()->localToWorldMatrix();
  out[0] = m.MultiplyPoint({lo.x, lo.y, 0});
  out[1] = m.MultiplyPoint({lo.x, lo.y + size.y, 0});
  out[2] = m.MultiplyPoint({lo.x + size.x, lo.y + size.y, 0});
  out[3] = m.MultiplyPoint({lo.x + size.x, lo.y, 0});
  return true;
}

Rect SpriteRenderer::bounds() const {
  Vector3 corners[4];
  if (!Corners(corners)) {
    const Vector3 pos = transform()->position();
    return {pos.x, pos.y, 0, 0};
  }
  return BoundsXY(corners, 4);
}

bool SpriteRenderer::BuildDraw(DrawItem& out) const {
  const Sprite* s = sprite.get();
  Vector3 corners[4];
  if (!s || !Corners(corners)) return false;
  out.space = DrawSpace::World;
  out.rect = BoundsXY(corners, 4);
  out.color = color;
  out.alpha = color.a;
  out.texture = s->texture;
  out.uv = s->uv();
  // A copy, so out.uv stays unflipped while the quad gets the mirrored one.
  Rect uv = out.uv;
  // Starts at the far edge and runs back: x 0.25, width 0.5 becomes x 0.75, width -0.5.
  if (flipX) uv = {uv.x + uv.width, uv.y, -uv.width, uv.height};
  if (flipY) uv = {uv.x, uv.y + uv.height, uv.width, -uv.height};
  const Vector2 flat[4] = {corners[0].xy(), corners[1].xy(), corners[2].xy(), corners[3].xy()};
  out.AddQuad(flat, uv, color);
  return true;
}

}  // namespace skiff
