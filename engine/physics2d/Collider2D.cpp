#include "engine/physics2d/Collider2D.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Collider2D, Behaviour::StaticType()) {
  t.describe("A 2D shape of a scene object; trigger colliders report overlaps.");
  t.field("isTrigger", &Collider2D::isTrigger, "Reports enter and exit of overlapping colliders.");
  t.field("offset", &Collider2D::offset, "The shape's centre from the transform.");
}

}  // namespace skiff
