#include "engine/assets/Font.h"

namespace skiff {
SKIFF_DEFINE_TYPE(Font, nullptr) {
  t.field("family", &Font::family);
  t.field("size", &Font::size);
}
}  // namespace skiff
