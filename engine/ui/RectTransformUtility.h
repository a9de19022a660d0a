#pragma once
#include "engine/core/Math.h"
#include "engine/core/RectTransform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"

namespace skiff {

// Screen points against rect transforms, seen through a camera (null: an
// overlay canvas, where world positions are screen pixels).
class RectTransformUtility {
  SKIFF_STATIC_CLASS(RectTransformUtility)

 public:
  // Where the screen point meets the rect's plane, in the rect's local
  // space; false when the ray runs along the plane or away from it.
  static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint, const Camera* cam,
                                                 Vector2* local);
  static bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint, const Camera* cam);
};

}  // namespace skiff
