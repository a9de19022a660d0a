/*
 * Registers the row layout; measuring and placing are inherited.
 */
#include "engine/ui/HorizontalLayoutGroup.h"

namespace skiff {

SKIFF_DEFINE_TYPE(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup::StaticType()) {
  t.describe("Children in a row, left to right.");
}

}  // namespace skiff
