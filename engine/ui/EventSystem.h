#pragma once
#include <map>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/PointerEventData.h"

namespace skiff {

// Routes the frame's pointer events (InputSystem) to UI handlers, in the
// input phase, one event at a time in their order. Each event raycasts its
// position against the graphics that take raycasts, topmost first
// (GraphicRaycaster, so a canvas group that blocks raycasts hides its
// graphics); the topmost hit is the object the pointer is over.
//
// - Enter/exit follow the object under the pointer (and its ancestors up to
//   the one shared with the last): the mouse always, a finger while down.
// - Down goes to the nearest IPointerDownHandler up from the hit; the object
//   that took it (or, without one, the nearest click handler) is the press.
// - Moving pixelDragThreshold pixels from the press starts a drag of the
//   nearest IDragHandler up from the hit: begin drag, then drag on each
//   move. No tap follows a drag; when another object took the press, up
//   goes to it as the drag begins.
// - Up goes to the press; a tap goes to it when the release is over the
//   same click handler; after a drag, drop goes to the nearest drop handler
//   under the release, then end drag to the dragged object.
// - A wheel event goes to the nearest IScrollHandler up from the object
//   under it, with the mouse's data holding the steps.
// Handlers run guarded: what they throw is logged and the event goes on.
class EventSystem final : public EngineSystem {
 public:
  explicit EventSystem(Engine& engine);

  int pixelDragThreshold = 10;

  // Runs one event through the handlers (the input hook calls it).
  void Process(const InputEvent& e);
  // Whether the pointer (-1: the mouse) is over an object that takes
  // raycasts; the world ignores presses the UI took.
  bool IsPointerOverGameObject(int pointerId = -1) const;
  // The pointer's data, or null when it is not tracked.
  PointerEventData* Pointer(int pointerId);

 private:
  struct PointerState {
    std::unique_ptr<PointerEventData> data;
    bool pressed = false;
  };
  void Enter(PointerEventData& d, SceneObject* target);
  void Press(PointerEventData& d, SceneObject* target);
  void DragStep(PointerEventData& d);
  void Release(PointerEventData& d, SceneObject* target);
  void Scroll(const InputEvent& e);

  Engine& mEngine;
  std::map<int, PointerState> mPointers;
};

}  // namespace skiff
