/*
 * Registers the clip type; scripts get its length, not its encoded bytes.
 */
#include "engine/assets/AudioClip.h"

namespace skiff {
SKIFF_DEFINE_TYPE(AudioClip, Object::StaticType()) {
  t.describe("Encoded audio as shipped.");
  t.readOnly("length", &AudioClip::length, "Length in seconds.");
}
}  // namespace skiff
