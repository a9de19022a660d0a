/*
 * Registers the 2D collider base type, derives world bounds from the box a subclass supplies
 * through LocalBox, and joins or leaves the physics system as the collider is enabled or disabled.
 */
#include "engine/physics2d/Collider2D.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/Physics2DSystem.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Collider2D, Behaviour::StaticType()) {
  t.describe("A 2D shape of a scene object; trigger colliders report overlaps.");
  t.field("isTrigger", &Collider2D::isTrigger, "Reports enter and exit of overlapping colliders.");
  t.field("offset", &Collider2D::offset, "The shape's centre from the transform.");
  t.readOnly("bounds", &Collider2D::bounds, "The shape's world-space axis-aligned bounds.");
}

Rect Collider2D::bounds() const {
  Vector2 centre, size;
  if (!LocalBox(centre, size)) {
    const Vector3 p = transform()->position();
    return {p.x, p.y, 0, 0};
  }
  const Matrix4x4 m = transform()->localToWorldMatrix();
  const Vector2 h = size * 0.5f;
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  // All four corners are transformed because rotation can make any of them the extreme: a 2 x 2
  // box turned 45 degrees has bounds about 2.83 wide.
  const Vector2 corners[4] = {{-h.x, -h.y}, {-h.x, h.y}, {h.x, h.y}, {h.x, -h.y}};
  for (int i = 0; i < 4; ++i) {
    const Vector3 w = m.MultiplyPoint({centre.x + corners[i].x, centre.y + corners[i].y, 0});
    // The first corner sets the limits; starting from 0 would stretch the bounds to the world
    // origin.
    minX = i ? std::min(minX, w.x) : w.x;
    minY = i ? std::min(minY, w.y) : w.y;
    maxX = i ? std::max(maxX, w.x) : w.x;
    maxY = i ? std::max(maxY, w.y) : w.y;
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

void Collider2D::OnEnable() {
  if (Engine* e = Engine::Instance()) e->System<Physics2DSystem>().Add(this);
}

void Collider2D::OnDisable() {
  if (Engine* e = Engine::Instance()) e->System<Physics2DSystem>().Remove(this);
}

}  // namespace skiff
