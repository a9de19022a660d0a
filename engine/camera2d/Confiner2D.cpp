/*
 * Limits a view's centre so that the view stays inside a collider's bounds, working on each axis
 * separately. The centre comes back unchanged when the shape is gone or when bounds or half
 * extents are not finite.
 */
#include "engine/camera2d/Confiner2D.h"

#include <algorithm>
#include <cmath>

#include "engine/physics2d/Collider2D.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Confiner2D, Behaviour::StaticType()) {
  t.describe("Keeps the view of the virtual camera on its object inside a collider's bounds.");
  t.field("boundingShape2D", &Confiner2D::boundingShape2D, "The collider whose world bounds hold the view.");
  t.method("Confine", &Confiner2D::Confine,
           "The view centre moved so that a view of half extents half stays inside the bounds.")
      .params("centre", "half");
}

namespace {
float ConfineAxis(float centre, float half, float lo, float size) {
  // Bounds from 0 to 10 with half 3 allow centres 3 to 7. With half 6 the limits would cross,
  // which std::clamp forbids, so the middle, 5, is used.
  if (2 * half >= size) return lo + size * 0.5f;
  return std::clamp(centre, lo + half, lo + size - half);
}
}  // namespace

Vector2 Confiner2D::Confine(Vector2 centre, Vector2 half) const {
  const Collider2D* shape = boundingShape2D.get();
  if (!shape) return centre;
  const Rect b = shape->bounds();
  if (!std::isfinite(b.x) || !std::isfinite(b.y) || !std::isfinite(b.width) || !std::isfinite(b.height) ||
      !std::isfinite(half.x) || !std::isfinite(half.y))
    return centre;
  return {ConfineAxis(centre.x, half.x, b.x, b.width), ConfineAxis(centre.y, half.y, b.y, b.height)};
}

}  // namespace skiff
