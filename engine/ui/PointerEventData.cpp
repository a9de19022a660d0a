/*
 * Registers the pointer event with the type registry so that scripts can use it. Plain values are
 * bound as fields, while object and camera references go through read-only getters, so a script
 * can look at them but not reassign them. touch, useDragThreshold, lastPress and hovered are not
 * registered here and stay on the C++ side.
 */
#include "engine/ui/PointerEventData.h"

namespace skiff {

SKIFF_DEFINE_TYPE(PointerEventData, Object::StaticType()) {
  t.describe("One pointer as the UI event system tracks it; PointerEventData() makes one to call entry points with.");
  // An event made by a script starts with the header's defaults: pointerId -1 and button 0, the
  // left mouse button.
  t.scriptConstructible();
  t.field("pointerId", &PointerEventData::pointerId, "A finger's id; the mouse buttons are -1, -2, -3.");
  t.field("button", &PointerEventData::button, "Mouse button: 0 left, 1 right, 2 middle.");
  t.field("position", &PointerEventData::position, "Screen pixels, origin bottom-left.");
  t.field("pressPosition", &PointerEventData::pressPosition, "Where the pointer went down.");
  t.field("delta", &PointerEventData::delta, "Movement since the pointer's last event.");
  t.field("scrollDelta", &PointerEventData::scrollDelta,
          "Wheel steps of the current scroll, up and right positive; zero outside a scroll.");
  t.field("clickCount", &PointerEventData::clickCount, "Taps in a row on the same object.");
  t.field("clickTime", &PointerEventData::clickTime, "Unscaled time of the last press.");
  t.field("dragging", &PointerEventData::dragging, "Whether a drag is under way.");
  t.field("eligibleForClick", &PointerEventData::eligibleForClick, "Whether a release now would be a tap.");
  t.field("worldPosition", &PointerEventData::worldPosition, "Where the pointer meets the graphic under it.");
  // The unary plus turns the captureless lambda into a plain function pointer. The getter unwraps
  // the reference, so callers get the object and not the ObjectRef.
  t.readOnly(
      "pointerEnter", +[](const PointerEventData& d) { return d.pointerEnter.get(); }, "The object it is over.");
  t.readOnly(
      "pointerPress", +[](const PointerEventData& d) { return d.pointerPress.get(); },
      "The object that took the press.");
  t.readOnly(
      "rawPointerPress", +[](const PointerEventData& d) { return d.rawPointerPress.get(); },
      "The object under the press.");
  t.readOnly(
      "pointerDrag", +[](const PointerEventData& d) { return d.pointerDrag.get(); }, "The object being dragged.");
  t.readOnly(
      "pressEventCamera", +[](const PointerEventData& d) { return d.pressEventCamera.get(); },
      "The camera that saw the press; nil for overlay canvases.");
  t.readOnly(
      "enterEventCamera", +[](const PointerEventData& d) { return d.enterEventCamera.get(); },
      "The camera that sees the pointer now; nil for overlay canvases.");
  // Compares delta with exact zero, so (0, 0.01) already counts as moving; no drag threshold
  // enters into it.
  t.method("IsPointerMoving", &PointerEventData::IsPointerMoving, "Whether it moved since its last event.");
}

}  // namespace skiff
