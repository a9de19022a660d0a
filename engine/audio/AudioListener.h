#pragma once
#include "engine/core/Component.h"

namespace skiff {

// Where the sources are heard from. There is one ear: its volume scales
// every source.
class AudioListener : public Behaviour {
  SKIFF_OBJECT(AudioListener)
 public:
  static float volume();
  static void setVolume(float v);  // clamped to 0..1
};

}  // namespace skiff
