/*
 * Turns a child count into columns and rows, then uses that grid both to report a preferred size
 * and to place the children, so the two rest on the same numbers. With the flexible constraint the
 * column count follows from the rect's present width, so the preferred height changes with the
 * width.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"

namespace skiff {

SKIFF_DEFINE_TYPE(GridLayoutGroup, LayoutGroup::StaticType()) {
  t.describe("Children in a grid of equal cells, row by row.");
  t.field("cellSize", &GridLayoutGroup::cellSize, "The size of every cell.");
  t.field("spacing", &GridLayoutGroup::spacing, "Space between two cells, per axis.");
  t.field("constraint", &GridLayoutGroup::constraint,
          "A GridConstraint value: columns as fit, or a fixed number of columns or rows.");
  t.field("constraintCount", &GridLayoutGroup::constraintCount, "The fixed number of columns or rows.");
}

void GridLayoutGroup::AddSettings(std::vector<float>& out) const {
  out.insert(out.end(), {cellSize.x, cellSize.y, spacing.x, spacing.y, static_cast<float>(constraint),
                         static_cast<float>(constraintCount)});
}

void GridLayoutGroup::Grid(int count, int* columns, int* rows) const {
  // At least 1, which keeps the divisions below valid.
  const int fixed = std::max(1, constraintCount);
  int cols = 1;
  if (constraint == GridConstraint::FixedColumnCount) {
    cols = fixed;
  } else if (constraint == GridConstraint::FixedRowCount) {
    // Rounds up: 5 children in 4 fixed rows need 2 columns. Filling row by row then takes 3 rows,
    // fewer than the fixed number.
    cols = std::max(1, (count + fixed - 1) / fixed);
  } else {
    const float width = gameObject()->rectTransform()->rect().width - padding.left - padding.right;
    const float step = cellSize.x + spacing.x;
    // The last column has no gap after it, so one spacing is added to the width: 320 wide with
    // cells of 100 and gaps of 10 gives 330 / 110 = 3 columns.
    const double fit = step > 0 ? std::floor((width + spacing.x) / step) : 1;
    // Clamped before the cast, since converting an out-of-range value to int is undefined; a fit
    // that is not finite counts as one column.
    cols = static_cast<int>(std::clamp(std::isfinite(fit) ? fit : 1.0, 1.0, 1e6));
  }
  *columns = cols;
  *rows = count > 0 ? (count + cols - 1) / cols : 0;
  if (constraint == GridConstraint::FixedRowCount) *rows = std::min(*rows, fixed);
}

float GridLayoutGroup::PreferredSize(int axis) const {
  int cols = 0, rows = 0;
  Grid(static_cast<int>(Children().size()), &cols, &rows);
  if (axis == 0) {
    // A wide flexible grid asks for no more columns than it has children, but for one even when
    // empty. Fixed columns count in full.
    if (constraint == GridConstraint::Flexible) cols = std::max(1, std::min(cols, static_cast<int>(Children().size())));
    return padding.left + padding.right + cols * cellSize.x + std::max(0, cols - 1) * spacing.x;
  }
  return padding.top + padding.bottom + rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
}

void GridLayoutGroup::Place() {
  const std::vector<RectTransform*> kids = Children();
  int cols = 0, rows = 0;
  Grid(static_cast<int>(kids.size()), &cols, &rows);
  // Just the columns in use make up the block, so 2 children in a grid of 5 columns are aligned as
  // a block 2 cells wide.
  const int usedCols = std::min(cols, static_cast<int>(kids.size()));
  const Rect own = gameObject()->rectTransform()->rect();
  const float blockW = usedCols * cellSize.x + std::max(0, usedCols - 1) * spacing.x;
  const float blockH = rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
  const float x0 = padding.left + AlignOffset(0, std::max(0.0f, own.width - padding.left - padding.right - blockW));
  const float y0 = padding.top + AlignOffset(1, std::max(0.0f, own.height - padding.top - padding.bottom - blockH));
  for (size_t i = 0; i < kids.size(); ++i) {
    // Child 5 in 3 columns lands in column 2, row 1, both counted from zero.
    const int col = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
    SetChild(kids[i], x0 + col * (cellSize.x + spacing.x), y0 + row * (cellSize.y + spacing.y), cellSize.x, cellSize.y);
  }
}

}  // namespace skiff
