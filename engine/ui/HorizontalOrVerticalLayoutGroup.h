#pragma once
#include "engine/ui/LayoutGroup.h"

namespace skiff {

// Children in a row (axis 0) or a column (axis 1), `spacing` apart. With
// childControl the group sizes them: preferred sizes, then what is left
// over shared by their flexible sizes (a shortfall takes them from
// preferred towards min); without it they keep their sizes. childForceExpand
// counts every child as flexible 1 at least.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  SKIFF_OBJECT(HorizontalOrVerticalLayoutGroup)
 public:
  float spacing = 0;
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool childForceExpandWidth = false;
  bool childForceExpandHeight = false;

  float PreferredSize(int axis) const override { return Total(axis, false); }
  float MinSize(int axis) const override { return Total(axis, true); }

 protected:
  explicit HorizontalOrVerticalLayoutGroup(int axis) : mAxis(axis) {}
  void Place() override;
  void AddSettings(std::vector<float>& out) const override;

 private:
  float Total(int axis, bool min) const;
  int mAxis;
};

}  // namespace skiff
