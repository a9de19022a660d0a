/*
 * Registers the box collider under its base type and exposes its size field.
 */
#include "engine/physics2d/BoxCollider2D.h"

namespace skiff {

SKIFF_DEFINE_TYPE(BoxCollider2D, Collider2D::StaticType()) {
  t.describe("An axis-aligned box collider.");
  t.field("size", &BoxCollider2D::size, "The box's width and height in local units.");
}

}  // namespace skiff
