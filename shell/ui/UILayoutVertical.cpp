/*
 * Stacks list items in one column: OnStart picks the vertical axis, and the line step, positions,
 * pool size and content height handed to UILayout all derive from cellHeight + spacing, so those
 * formulas must change together.
 */
#include "shell/ui/UILayoutVertical.h"

#include <cmath>

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UILayoutVertical, UILayout::StaticType()) {
  t.describe("One column of item views, scrolling vertically.");
  t.templateField("spacing", &UILayoutVertical::spacing, "Space between two items.");
  t.templateField("cellHeight", &UILayoutVertical::cellHeight, "The height of an item.");
}

void UILayoutVertical::OnStart() { StartBase(false, true); }

UILayout::Lines UILayoutVertical::LineGeometry() const {
  Lines g;
  g.vertical = true;
  g.step = static_cast<double>(cellHeight) + spacing;
  g.padStart = padding.top;
  return g;
}

Vector2 UILayoutVertical::SlotPosition(int64_t slot) const {
  const double step = static_cast<double>(cellHeight) + spacing;
  // Later slots get lower y values: slot 3 with cells of 100, spacing 10 and a top padding of 5
  // sits at -330 - 5 = -335.
  return {static_cast<float>(padding.left), static_cast<float>(-static_cast<double>(slot) * step - padding.top)};
}

Vector2 UILayoutVertical::ItemAnchor() const { return {0.5f, 1}; }

int UILayoutVertical::CalculateChindrenCount() { return PoolCount(VisibleSize(1), LineGeometry().step, 1); }

float UILayoutVertical::CalculateExtents() { return static_cast<float>(LineGeometry().step * poolSize() * 0.5); }

void UILayoutVertical::CalculateBounds() {
  SetContentSize(1, mDataCount * LineGeometry().step + padding.top + padding.bottom - spacing);
}

}  // namespace skiff::shell
