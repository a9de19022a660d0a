/*
 * Passes the listening volume through to the engine's AudioSystem, so listeners hold no value of
 * their own; without an engine it reads as 1 and setting it does nothing.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"

namespace skiff {

SKIFF_DEFINE_TYPE(AudioListener, Behaviour::StaticType()) {
  t.describe("Where the sources are heard from.");
  t.staticProperty("volume", &AudioListener::volume, &AudioListener::setVolume, "Scales every source, 0 to 1.");
}

float AudioListener::volume() {
  Engine* e = Engine::Instance();
  return e ? e->System<AudioSystem>().volume() : 1.0f;
}

void AudioListener::setVolume(float v) {
  if (Engine* e = Engine::Instance()) e->System<AudioSystem>().setVolume(v);
}

}  // namespace skiff
