#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace skiff {

class Transform;

// A follow camera for 2D scenes. Each late update it moves its own object
// to the followed transform (x and y; its z stays), keeps the view inside
// the bounds of an enabled Confiner2D on its object, and drives the scene's
// main camera: position x and y (the main camera's z stays) and
// orthographic size.
class VirtualCamera2D : public Behaviour {
  SKIFF_OBJECT(VirtualCamera2D)
 public:
  ObjectRef<Transform> follow;  // none: the camera stays where it is
  float orthographicSize = 5;   // half the visible height in world units

  void SetFollow(Transform* target) { follow = target; }
  void SetOrthographicSize(float size) { orthographicSize = size; }

  // Where the view's centre goes this frame (after the confiner).
  Vector2 ViewCentre() const;

  void LateUpdate() override;
};

}  // namespace skiff
