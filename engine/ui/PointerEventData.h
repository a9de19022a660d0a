#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"

namespace skiff {

// One pointer as the event system tracks it, handed to every handler call.
// It lives while its pointer does (a finger until it lifts, the mouse for
// the engine's life), so a script may keep it for the length of a drag.
class PointerEventData final : public Object {
  SKIFF_OBJECT(PointerEventData)
 public:
  int pointerId = -1;  // a finger's id; the mouse buttons are -1, -2, -3
  int button = 0;
  bool touch = false;
  Vector2 position;       // screen pixels, origin bottom-left
  Vector2 pressPosition;  // where it went down
  Vector2 delta;          // since the last event of this pointer
  Vector2 scrollDelta;    // wheel steps of the current scroll (up and right positive)
  int clickCount = 0;     // taps in a row on the same object
  float clickTime = 0;    // unscaled time of the last press
  bool dragging = false;
  bool eligibleForClick = false;
  bool useDragThreshold = true;
  Vector3 worldPosition;  // where the current raycast met its graphic

  ObjectRef<SceneObject> pointerEnter;     // the object it is over
  ObjectRef<SceneObject> pointerPress;     // the object that took the press
  ObjectRef<SceneObject> rawPointerPress;  // the object under the press
  ObjectRef<SceneObject> lastPress;
  ObjectRef<SceneObject> pointerDrag;  // the object being dragged
  // The cameras of the canvases that saw the press and see the pointer now
  // (null for overlay canvases).
  ObjectRef<Camera> pressEventCamera;
  ObjectRef<Camera> enterEventCamera;
  std::vector<ObjectRef<SceneObject>> hovered;  // the entered objects, innermost first

  bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
};

}  // namespace skiff
