#pragma once
#include <cstdint>
#include <memory>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Engine.h"

namespace skiff {

class NullAudioBackend;

// The engine's audio device (Engine::System<AudioSystem>()): the backend the
// sources play on, stepped at the start of every frame (hook "Audio" of the
// platform-events phase) with the frame's game and real time. It starts on
// the null backend. Pausing the application (the platform's pause and
// resume events) holds the device.
class AudioSystem : public EngineSystem {
 public:
  explicit AudioSystem(Engine& engine);
  ~AudioSystem() override;

  // Replaces the backend (between frames); null puts a fresh
  // NullAudioBackend back. Voices of the old backend end with it.
  void SetBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend() { return *mBackend; }
  // The installed backend when it is the null one, else null.
  NullAudioBackend* nullBackend();
  // Counts backend changes, so that a voice handle of an earlier backend
  // is known stale.
  uint32_t epoch() const { return mEpoch; }

  float volume() const { return mVolume; }
  void setVolume(float v);

 private:
  Engine& mEngine;
  std::unique_ptr<AudioBackend> mBackend;
  uint32_t mEpoch = 1;
  float mVolume = 1;
  bool mPaused = false;  // the application is in the background
};

}  // namespace skiff
