/*
 * Describes the column layout to the type registry under its base type.
 */
#include "engine/ui/VerticalLayoutGroup.h"

namespace skiff {

SKIFF_DEFINE_TYPE(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup::StaticType()) {
  t.describe("Children in a column, top to bottom.");
}

}  // namespace skiff
