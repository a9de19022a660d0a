#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace skiff {

// A 2D shape of a scene object. Colliders only overlap: a trigger pair
// reports enter and exit to the behaviours of both objects.
class Collider2D : public Behaviour {
  SKIFF_OBJECT(Collider2D)
 public:
  bool isTrigger = false;
  Vector2 offset;  // the shape's centre from the transform, in local units
};

}  // namespace skiff
