/*
 * Registers the layout element's type and fields by name. The values are plain data: LayoutGroup
 * reads them when it gathers and measures children, and honours them only while the element is
 * active and enabled. A size of zero counts as set.
 */
#include "engine/ui/LayoutElement.h"

namespace skiff {

SKIFF_DEFINE_TYPE(LayoutElement, Behaviour::StaticType()) {
  t.describe("The sizes a child asks of the layout group above it (below 0: not set).");
  t.field("ignoreLayout", &LayoutElement::ignoreLayout, "Leaves the object out of its parent's layout.");
  t.field("minWidth", &LayoutElement::minWidth, "The least width it may get.");
  t.field("minHeight", &LayoutElement::minHeight, "The least height it may get.");
  t.field("preferredWidth", &LayoutElement::preferredWidth, "The width it would have.");
  t.field("preferredHeight", &LayoutElement::preferredHeight, "The height it would have.");
  t.field("flexibleWidth", &LayoutElement::flexibleWidth, "Its share of any width left over.");
  t.field("flexibleHeight", &LayoutElement::flexibleHeight, "Its share of any height left over.");
}

}  // namespace skiff
