/*
 * Lays a grid out in columns: consecutive slots go down one column before the next starts, and
 * scrolling runs across the columns. One line is therefore a column of rowLimit cells, at least 1.
 * Pool size, half span and content width are all counted in such lines.
 */
#include "shell/ui/UILayoutHorizontalTiled.h"

#include <cmath>

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UILayoutHorizontalTiled, UILayout::StaticType()) {
  t.describe("A grid of rowLimit rows filled column by column, scrolling horizontally.");
  t.templateField("spacing", &UILayoutHorizontalTiled::spacing, "Space between two cells, per axis.");
  t.templateField("cellWidth", &UILayoutHorizontalTiled::cellWidth, "The width of a cell.");
  t.templateField("cellHeight", &UILayoutHorizontalTiled::cellHeight, "The height of a cell.");
  t.templateField("rowLimit", &UILayoutHorizontalTiled::rowLimit, "Cells per column (below 1 counts as 1).");
}

void UILayoutHorizontalTiled::OnStart() { StartBase(true, false); }

UILayout::Lines UILayoutHorizontalTiled::LineGeometry() const {
  Lines g;
  g.vertical = false;
  g.limit = ClampLimit(rowLimit);
  g.step = static_cast<double>(cellWidth) + spacing.x;
  g.cross = static_cast<double>(cellHeight) + spacing.y;
  g.padStart = padding.left;
  return g;
}

Vector2 UILayoutHorizontalTiled::SlotPosition(int64_t slot) const {
  const int64_t limit = ClampLimit(rowLimit);
  const double sx = static_cast<double>(cellWidth) + spacing.x, sy = static_cast<double>(cellHeight) + spacing.y;
  // With rowLimit 3, slot 7 lands in column 7 / 3 = 2 and row 7 % 3 = 1, both 0-based.
  const int64_t col = slot / limit, row = slot % limit;
  return {static_cast<float>(col * sx + padding.left), static_cast<float>(-row * sy - padding.top)};
}

Vector2 UILayoutHorizontalTiled::ItemAnchor() const { return {0, 1}; }

int UILayoutHorizontalTiled::CalculateChindrenCount() {
  const Lines g = LineGeometry();
  return PoolCount(VisibleSize(0), g.step, g.limit);
}

float UILayoutHorizontalTiled::CalculateExtents() {
  const Lines g = LineGeometry();
  // The integer division counts whole columns: 12 views at 3 per column span 4 steps, so the
  // result is 2 steps.
  return static_cast<float>(g.step * (poolSize() / g.limit) * 0.5);
}

void UILayoutHorizontalTiled::CalculateBounds() {
  const Lines g = LineGeometry();
  // A partly filled last column takes a full step, so 7 items at 3 per column make 3 lines; an
  // integer division would drop it.
  const double lines = std::ceil(static_cast<double>(mDataCount) / g.limit);
  SetContentSize(0, lines * g.step + padding.left + padding.right - spacing.x);
  SetContentSize(1, g.limit * g.cross + padding.top + padding.bottom - spacing.y);
}

}  // namespace skiff::shell
