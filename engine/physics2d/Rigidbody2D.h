#pragma once
#include "engine/core/Component.h"

namespace skiff {

// Makes its object's colliders take part in trigger reports: a trigger
// pair reports only when one side has a body.
class Rigidbody2D : public Behaviour {
  SKIFF_OBJECT(Rigidbody2D)
};

}  // namespace skiff
