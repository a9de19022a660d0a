/*
 * Defines the body component's type as a Behaviour with a description.
 */
#include "engine/physics2d/Rigidbody2D.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Rigidbody2D, Behaviour::StaticType()) {
  t.describe("Lets its object's colliders report trigger overlaps.");
}

}  // namespace skiff
