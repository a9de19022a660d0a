#include "engine/assets/AudioClip.h"

namespace skiff {
SKIFF_DEFINE_TYPE(AudioClip, nullptr) {}
}  // namespace skiff
