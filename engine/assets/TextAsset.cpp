#include "engine/assets/TextAsset.h"

namespace skiff {
SKIFF_DEFINE_TYPE(TextAsset, nullptr) {}
}  // namespace skiff
