#pragma once
#include "shell/ui/UILayout.h"

namespace skiff::shell {

// One column of item views, scrolling vertically.
// The cell fields come from the content; scripts drive it through UILayout.
class UILayoutVertical : public UILayout {
  SKIFF_OBJECT(UILayoutVertical)
 public:
  float spacing{0};       // Space between two items.
  float cellHeight{100};  // The height of an item.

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
