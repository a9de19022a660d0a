#pragma once
#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace skiff {

// One row of an open dropdown list: its label, its picture and the toggle
// that picks it. The list template holds one, inactive; each option gets
// a copy.
class DropdownItem : public Behaviour {
  SKIFF_OBJECT(DropdownItem)
 public:
  ObjectRef<Text> text;
  ObjectRef<Image> image;
  ObjectRef<Toggle> toggle;
  RectTransform* rectTransform() const;
};

}  // namespace skiff
