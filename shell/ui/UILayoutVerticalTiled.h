#pragma once
#include "shell/ui/UILayout.h"

namespace skiff::shell {

// A grid of columnLimit columns filled row by row, scrolling vertically.
// The cell fields come from the content; scripts drive it through UILayout.
class UILayoutVerticalTiled : public UILayout {
  SKIFF_OBJECT(UILayoutVerticalTiled)
 public:
  Vector2 spacing;         // Space between two cells, per axis.
  float cellWidth{100};    // The width of a cell.
  float cellHeight{100};   // The height of a cell.
  int32_t columnLimit{2};  // Cells per row (below 1 counts as 1).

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
