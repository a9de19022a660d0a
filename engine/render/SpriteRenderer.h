#pragma once
#include "engine/assets/Sprite.h"
#include "engine/render/Renderer.h"

namespace skiff {

// Draws a sprite at its object's transform: one world unit is
// sprite.pixelsPerUnit texture pixels, and the sprite's pivot sits at the
// object's position.
class SpriteRenderer : public Renderer {
  SKIFF_OBJECT(SpriteRenderer)
 public:
  ObjectRef<Sprite> sprite;
  Color color;

  bool BuildDraw(DrawItem& out) const override;
  Rect bounds() const override;
};

}  // namespace skiff
