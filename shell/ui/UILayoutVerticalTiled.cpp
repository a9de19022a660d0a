/*
 * Lays a grid out in rows: consecutive slots go across one row before the next starts, and
 * scrolling runs down the rows. One line is therefore a row of columnLimit cells, at least 1. Pool
 * size, half span and content height are all counted in such lines.
 */
#include "shell/ui/UILayoutVerticalTiled.h"

#include <cmath>

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UILayoutVerticalTiled, UILayout::StaticType()) {
  t.describe("A grid of columnLimit columns filled row by row, scrolling vertically.");
  t.templateField("spacing", &UILayoutVerticalTiled::spacing, "Space between two cells, per axis.");
  t.templateField("cellWidth", &UILayoutVerticalTiled::cellWidth, "The width of a cell.");
  t.templateField("cellHeight", &UILayoutVerticalTiled::cellHeight, "The height of a cell.");
  t.templateField("columnLimit", &UILayoutVerticalTiled::columnLimit, "Cells per row (below 1 counts as 1).");
}

void UILayoutVerticalTiled::OnStart() { StartBase(false, true); }

UILayout::Lines UILayoutVerticalTiled::LineGeometry() const {
  Lines g;
  g.vertical = true;
  g.limit = ClampLimit(columnLimit);
  g.step = static_cast<double>(cellHeight) + spacing.y;
  g.cross = static_cast<double>(cellWidth) + spacing.x;
  g.padStart = padding.top;
  return g;
}

Vector2 UILayoutVerticalTiled::SlotPosition(int64_t slot) const {
  const int64_t limit = ClampLimit(columnLimit);
  const double sx = static_cast<double>(cellWidth) + spacing.x, sy = static_cast<double>(cellHeight) + spacing.y;
  // The roles of / and % decide the fill order: with columnLimit 3, slot 7 lands in column 1 of
  // row 2, both 0-based.
  const int64_t col = slot % limit, row = slot / limit;
  return {static_cast<float>(col * sx + padding.left), static_cast<float>(-row * sy - padding.top)};
}

Vector2 UILayoutVerticalTiled::ItemAnchor() const { return {0, 1}; }

int UILayoutVerticalTiled::CalculateChindrenCount() {
  const Lines g = LineGeometry();
  return PoolCount(VisibleSize(1), g.step, g.limit);
}

float UILayoutVerticalTiled::CalculateExtents() {
  const Lines g = LineGeometry();
  return static_cast<float>(g.step * (poolSize() / g.limit) * 0.5);
}

void UILayoutVerticalTiled::CalculateBounds() {
  const Lines g = LineGeometry();
  const double lines = std::ceil(static_cast<double>(mDataCount) / g.limit);
  // The width follows columnLimit, not the item count: even a single item in a grid of 3 columns
  // of 100 with spacing 10 gives 330 - 10 = 320 plus padding.
  SetContentSize(0, g.limit * g.cross + padding.left + padding.right - spacing.x);
  SetContentSize(1, lines * g.step + padding.top + padding.bottom - spacing.y);
}

}  // namespace skiff::shell
