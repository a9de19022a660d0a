#pragma once
#include "engine/physics2d/Collider2D.h"

namespace skiff {

// An axis-aligned box in the object's local space.
class BoxCollider2D : public Collider2D {
  SKIFF_OBJECT(BoxCollider2D)
 public:
  Vector2 size{1, 1};

  bool LocalBox(Vector2& centre, Vector2& boxSize) const override {
    centre = offset;
    boxSize = size;
    return true;
  }
};

}  // namespace skiff
