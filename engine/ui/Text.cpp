#include "engine/ui/Text.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Text, Graphic::StaticType()) {
  t.describe("A string laid out in a rect.");
  t.field("text", &Text::text, "The string shown.");
  t.field("fontSize", &Text::fontSize, "The font size.");
  t.field("alignment", &Text::alignment, "A TextAnchor value.");
}

bool Text::FillDraw(DrawItem& out) const {
  if (text.empty()) return false;
  out.text = text;
  out.fontSize = fontSize;
  return true;
}

}  // namespace skiff
