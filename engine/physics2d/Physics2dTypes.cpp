/*
 * Calls StaticType on the collider, box collider and rigid body types to register them.
 */
#include "engine/physics2d/Physics2dTypes.h"

#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"

namespace skiff {
void RegisterPhysics2dTypes() {
  Collider2D::StaticType();
  BoxCollider2D::StaticType();
  Rigidbody2D::StaticType();
}
}  // namespace skiff
