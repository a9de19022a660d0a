#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace skiff {

// A 2D shape of a scene object. Colliders only overlap: a trigger pair
// reports enter and exit to the behaviours of both objects. While enabled
// on an active object it takes part in the physics system's steps.
class Collider2D : public Behaviour {
  SKIFF_OBJECT(Collider2D)
 public:
  bool isTrigger = false;
  Vector2 offset;  // the shape's centre from the transform, in local units

  // The shape as a box in local units (centre, full size); false for none.
  virtual bool LocalBox(Vector2& /*centre*/, Vector2& /*size*/) const { return false; }
  // The world-space axis-aligned bounds of the shape; an empty rectangle at
  // the transform for a collider without a shape.
  Rect bounds() const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace skiff
