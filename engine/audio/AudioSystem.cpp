/*
 * Owns the installed audio backend and steps it from a frame hook: pause and resume events are
 * passed on first, then the frame's clock. Master volume and pause state are kept here as well, so
 * that a replacement backend can be given both.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/backends/null/NullAudioBackend.h"

namespace skiff {

AudioSystem::AudioSystem(Engine& engine) : mEngine(engine), mBackend(std::make_unique<NullAudioBackend>()) {
  engine.AddHook(FramePhase::PlatformEvents, "Audio", [this] {
    for (const PlatformEvent& e : mEngine.platformEvents())
      if (e.type == PlatformEventType::Pause || e.type == PlatformEventType::Resume) {
        mPaused = e.type == PlatformEventType::Pause;
        mBackend->SetApplicationPaused(mPaused);
      }
    const TimeState& t = mEngine.time();
    mBackend->Advance({t.time, t.unscaledTime});
  });
}

AudioSystem::~AudioSystem() = default;

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  mBackend = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
  ++mEpoch;
  const TimeState& t = mEngine.time();
  // Brings the new backend's clock to the present while it has no voices, so that the jump ages
  // none.
  mBackend->Advance({t.time, t.unscaledTime});
  mBackend->SetMasterVolume(mVolume);
  if (mPaused) mBackend->SetApplicationPaused(true);
}

NullAudioBackend* AudioSystem::nullBackend() { return dynamic_cast<NullAudioBackend*>(mBackend.get()); }

void AudioSystem::setVolume(float v) {
  // NaN would pass through std::clamp, so values that are not finite become full volume.
  mVolume = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
  mBackend->SetMasterVolume(mVolume);
}

}  // namespace skiff
