#pragma once
#include "shell/ui/UILayout.h"

namespace skiff::shell {

// One row of item views, scrolling horizontally.
// The cell fields come from the content; scripts drive it through UILayout.
class UILayoutHorizontal : public UILayout {
  SKIFF_OBJECT(UILayoutHorizontal)
 public:
  float spacing{0};      // Space between two items.
  float cellWidth{100};  // The width of an item.

  void OnStart() override;

 protected:
  Lines LineGeometry() const override;
  Vector2 SlotPosition(int64_t slot) const override;
  Vector2 ItemAnchor() const override;
  Vector2 ContentPivot() const override { return ItemAnchor(); }
  int CalculateChindrenCount() override;
  float CalculateExtents() override;
  void CalculateBounds() override;
};

}  // namespace skiff::shell
