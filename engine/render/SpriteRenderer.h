#pragma once
#include "engine/assets/Sprite.h"
#include "engine/render/Renderer.h"

namespace skiff {

// Draws a sprite at its object's transform: one world unit is
// sprite.pixelsPerUnit texture pixels, and the sprite's pivot sits at the
// object's position. Flipping mirrors the picture in place, around the
// pivot, without touching the transform.
class SpriteRenderer : public Renderer {
  SKIFF_OBJECT(SpriteRenderer)
 public:
  ObjectRef<Sprite> sprite;
  Color color;
  bool flipX = false;
  bool flipY = false;

  bool BuildDraw(DrawItem& out) const override;
  Rect bounds() const override;

 private:
  // The sprite's corners in world space, bottom-left, top-left, top-right,
  // bottom-right; false without a sprite.
  bool Corners(Vector3 out[4]) const;
};

}  // namespace skiff
