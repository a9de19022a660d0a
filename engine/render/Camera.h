#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace skiff {

// A scene camera. Screen coordinates are pixels with the origin at the
// bottom-left corner of the screen. An orthographic camera looks along its
// forward axis (+z) and shows 2 * orthographicSize world units vertically.
class Camera : public Behaviour {
  SKIFF_OBJECT(Camera)
 public:
  bool orthographic = true;
  float orthographicSize = 5;
  float fieldOfView = 60;  // vertical, degrees, for perspective cameras
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  float depth = 0;
  Color backgroundColor{0, 0, 0, 1};

  // The first enabled camera whose object is tagged "MainCamera", or null.
  static Camera* main();
  float aspect() const;
  Ray ScreenPointToRay(Vector2 screen) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;  // z: distance from the camera
  Vector3 WorldToScreenPoint(Vector3 world) const;
};

}  // namespace skiff
