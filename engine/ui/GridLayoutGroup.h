#pragma once
#include "engine/ui/LayoutGroup.h"

namespace skiff {

enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

// Children in cells of `cellSize`, `spacing` apart, filled row by row from
// the top left; as many columns as fit (Flexible) or as the constraint
// gives. The block of cells sits in the rect by the alignment.
class GridLayoutGroup : public LayoutGroup {
  SKIFF_OBJECT(GridLayoutGroup)
 public:
  Vector2 cellSize{100, 100};
  Vector2 spacing;
  GridConstraint constraint = GridConstraint::Flexible;
  int constraintCount = 2;  // below 1 counts as 1

  float PreferredSize(int axis) const override;
  // Columns and rows for `count` children.
  void Grid(int count, int* columns, int* rows) const;

 protected:
  void Place() override;
  void AddSettings(std::vector<float>& out) const override;
};

}  // namespace skiff
