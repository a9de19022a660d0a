#include "engine/ui/Text.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Text, Graphic::StaticType()) {
  t.field("text", &Text::text);
  t.field("fontSize", &Text::fontSize);
  t.field("alignment", &Text::alignment);
}

bool Text::FillDraw(DrawItem& out) const {
  if (text.empty()) return false;
  out.text = text;
  out.fontSize = fontSize;
  return true;
}

}  // namespace skiff
