/*
 * Registers the audio components by asking each for its static type.
 */
#include "engine/audio/AudioTypes.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"

namespace skiff {
void RegisterAudioTypes() {
  AudioSource::StaticType();
  AudioListener::StaticType();
}
}  // namespace skiff
