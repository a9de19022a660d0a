#pragma once
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

namespace skiff {

// Children in a column, top to bottom.
class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  SKIFF_OBJECT(VerticalLayoutGroup)
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(1) {}
};

}  // namespace skiff
