/*
 * Registers the font type with its family and size as fields; the raw bytes are not exposed.
 */
#include "engine/assets/Font.h"

namespace skiff {
SKIFF_DEFINE_TYPE(Font, Object::StaticType()) {
  t.describe("A font file as shipped, for the text renderer.");
  t.field("family", &Font::family, "The family name the font is known by.");
  t.field("size", &Font::size, "Default point size; 0 when the bundle gave none.");
}
}  // namespace skiff
