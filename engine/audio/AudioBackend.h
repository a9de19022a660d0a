#pragma once
// The seam between audio sources and whatever makes them heard. A source
// asks the backend for a voice when it plays; the backend runs the voice
// until it ends or is stopped, and says where it stands.
#include <cstdint>
#include <vector>

#include "engine/assets/AudioClip.h"

namespace skiff {

// A voice handle: a slot with its generation, like ObjectRef. A slot is
// reused by a later voice only with a higher generation, so a stale handle
// reads as ended and never touches the voice that took its slot.
struct AudioVoice {
  uint32_t slot = 0;
  uint32_t generation = 0;  // 0: no voice
  explicit operator bool() const { return generation != 0; }
  bool operator==(const AudioVoice&) const = default;
};

// What a voice plays with; mute is already applied to the volume.
struct VoiceSettings {
  float volume = 1;  // 0 to 1
  float pitch = 1;   // playback speed, > 0
  bool loop = false;
};

// Seconds since the engine started, scaled (game) and real, at the frame's
// start; every backend call of that frame happens at this moment.
struct AudioClock {
  double gameTime = 0;
  double realTime = 0;
};

// A backend's voice slot: a freed one again, else a new one at the end.
template <class Voice>
uint32_t TakeVoiceSlot(std::vector<Voice>& voices, std::vector<uint32_t>& free) {
  if (!free.empty()) {
    const uint32_t slot = free.back();
    free.pop_back();
    return slot;
  }
  voices.emplace_back();
  return static_cast<uint32_t>(voices.size() - 1);
}

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual const char* name() const = 0;
  // Once per frame, before anything plays or asks in it.
  virtual void Advance(const AudioClock& now) = 0;
  // Starts the clip from its start; an empty handle when it cannot play.
  virtual AudioVoice Play(const AudioClip& clip, const VoiceSettings& settings) = 0;
  virtual void Change(AudioVoice voice, const VoiceSettings& settings) = 0;
  virtual void Pause(AudioVoice voice, bool paused) = 0;
  virtual void Stop(AudioVoice voice) = 0;
  // Started and neither stopped nor at its end (paused voices are alive).
  virtual bool Alive(AudioVoice voice) const = 0;
  // Seconds into the clip.
  virtual double Position(AudioVoice voice) const = 0;
  // The listener's volume, over every voice (0 to 1).
  virtual void SetMasterVolume(float volume) = 0;
  // The application went to the background (true) or came back: a device
  // that plays in real time holds every voice meanwhile.
  virtual void SetApplicationPaused(bool paused) = 0;
};

}  // namespace skiff
