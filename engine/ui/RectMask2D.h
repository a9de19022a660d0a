#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace skiff {

class Canvas;
class Transform;

// Cuts the graphics at and below its object to its rect, as a scroll
// view's viewport shows only the part of its content inside it. Masks
// nest: a graphic under several is cut to all of them. Parts cut away are
// not drawn (the backend cuts to the draw's clip rect; a graphic wholly
// outside is not drawn at all) and take no raycasts. Masks cut screen-space
// canvases only.
class RectMask2D : public Behaviour {
  SKIFF_OBJECT(RectMask2D)
 public:
  // The rect `t` is cut to, in the draw space of `canvas` (screen pixels,
  // or world units for world-space canvases); false when no enabled mask
  // sits at or above `t` below the canvas's object.
  static bool ClipRectFor(const Transform* t, const Canvas& canvas, Rect* out);
  // This mask's rect in the canvas's draw space.
  Rect DrawRect(const Canvas& canvas) const;
};

}  // namespace skiff
