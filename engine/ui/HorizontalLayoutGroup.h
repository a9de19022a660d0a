#pragma once
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

namespace skiff {

// Children in a row, left to right.
class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  SKIFF_OBJECT(HorizontalLayoutGroup)
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(0) {}
};

}  // namespace skiff
