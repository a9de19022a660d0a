#pragma once
#include "engine/core/Component.h"

namespace skiff {

// Makes its object's colliders take part in trigger reports: a trigger
// pair reports only when one side has a body. While enabled, the colliders
// of its object are moving bodies, put at their transform each fixed step
// (the physics system never moves them itself).
class Rigidbody2D : public Behaviour {
  SKIFF_OBJECT(Rigidbody2D)
};

}  // namespace skiff
