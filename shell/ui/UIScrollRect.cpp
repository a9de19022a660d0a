/*
 * Moves a scroll view to a normalised position on one axis, refusing an axis other than 0 or 1
 * before anything changes.
 */
#include "shell/ui/UIScrollRect.h"

#include "engine/core/Console.h"
#include "engine/core/SceneObject.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UIScrollRect, ScrollView::StaticType()) {
  t.describe("A scroll view whose normalised position the scripts set on one axis.");
  t.method("SetPosition", &UIScrollRect::SetPosition,
           "Sets the normalised position (0 to 1) on an axis (0 horizontal, 1 vertical) at once.")
      .params("value", "axis");
}

void UIScrollRect::SetPosition(float value, int axis) {
  if (axis != 0 && axis != 1) {
    Console::Error("UIScrollRect on " + gameObject()->name() + ": SetPosition axis " + std::to_string(axis) +
                   " is neither 0 (horizontal) nor 1 (vertical)");
    return;
  }
  SetNormalizedPosition(value, axis);
  // Runs after the position is set, so that the bounds are worked out from the content's new
  // place.
  UpdateBounds();
}

}  // namespace skiff::shell
