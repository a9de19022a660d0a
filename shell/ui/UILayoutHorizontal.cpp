/*
 * Places list items side by side in one row: OnStart picks the horizontal axis, and the line step,
 * positions, pool size and content width handed to UILayout all derive from cellWidth + spacing,
 * so those formulas must change together.
 */
#include "shell/ui/UILayoutHorizontal.h"

#include <cmath>

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UILayoutHorizontal, UILayout::StaticType()) {
  t.describe("One row of item views, scrolling horizontally.");
  t.templateField("spacing", &UILayoutHorizontal::spacing, "Space between two items.");
  t.templateField("cellWidth", &UILayoutHorizontal::cellWidth, "The width of an item.");
}

void UILayoutHorizontal::OnStart() { StartBase(true, false); }

UILayout::Lines UILayoutHorizontal::LineGeometry() const {
  Lines g;
  g.vertical = false;
  g.step = static_cast<double>(cellWidth) + spacing;
  g.padStart = padding.left;
  return g;
}

Vector2 UILayoutHorizontal::SlotPosition(int64_t slot) const {
  const double step = static_cast<double>(cellWidth) + spacing;
  return {static_cast<float>(padding.left + static_cast<double>(slot) * step), static_cast<float>(-padding.top)};
}

Vector2 UILayoutHorizontal::ItemAnchor() const { return {0, 0.5f}; }

int UILayoutHorizontal::CalculateChindrenCount() { return PoolCount(VisibleSize(0), LineGeometry().step, 1); }

float UILayoutHorizontal::CalculateExtents() { return static_cast<float>(LineGeometry().step * poolSize() * 0.5); }

void UILayoutHorizontal::CalculateBounds() {
  // N items have N - 1 gaps, so one spacing comes off: 3 items of 100 with spacing 10 and no
  // padding give 330 - 10 = 320.
  SetContentSize(0, mDataCount * LineGeometry().step + padding.left + padding.right - spacing);
}

}  // namespace skiff::shell
