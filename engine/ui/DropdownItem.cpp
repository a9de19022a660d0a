/*
 * Registers a dropdown row's label, picture and toggle as named, writable fields and its rect
 * transform as read-only, because that one is looked up on the game object.
 */
#include "engine/ui/DropdownItem.h"

#include "engine/core/SceneObject.h"

namespace skiff {

SKIFF_DEFINE_TYPE(DropdownItem, Behaviour::StaticType()) {
  t.describe("A row of an open dropdown list.");
  t.field("text", &DropdownItem::text, "The option's label.");
  t.field("image", &DropdownItem::image, "The option's picture.");
  t.field("toggle", &DropdownItem::toggle, "Picks the option.");
  t.readOnly("rectTransform", &DropdownItem::rectTransform, "The row's rect.");
}

RectTransform* DropdownItem::rectTransform() const { return gameObject()->rectTransform(); }

}  // namespace skiff
