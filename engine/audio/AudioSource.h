#pragma once
#include <cstdint>

#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioBackend.h"
#include "engine/core/Component.h"

namespace skiff {

class AudioSystem;

// Plays a clip on the engine's audio device. One voice at a time: Play
// starts the clip from its start, replacing what played. Volume, pitch,
// loop and mute reach a playing voice at once. Disabling or destroying the
// source stops it.
class AudioSource : public Behaviour {
  SKIFF_OBJECT(AudioSource)
 public:
  ObjectRef<AudioClip> clip;

  float volume() const { return mSettings.volume; }
  void setVolume(float v);  // clamped to 0..1
  float pitch() const { return mSettings.pitch; }
  void setPitch(float p);  // clamped to MIN_PITCH..MAX_PITCH
  bool loop() const { return mSettings.loop; }
  void setLoop(bool on);
  bool mute() const { return mMute; }
  void setMute(bool on);

  // Without a clip (or one gone) Play only stops what played.
  void Play();
  void Pause();
  void UnPause();
  void Stop();
  // Playing and not paused.
  bool isPlaying() const;
  // Seconds into the clip; 0 when nothing plays.
  float time() const;

  // A clip waited on lasts its length over the pitch; a pitch near 0 would
  // make that endless.
  static constexpr float MIN_PITCH = 0.01f;
  static constexpr float MAX_PITCH = 3.0f;

  void OnDisable() override { Stop(); }
  void OnDestroy() override { Stop(); }

 private:
  // The voice when it belongs to the installed backend and is alive.
  bool Live() const;
  void Push();
  VoiceSettings Heard() const;

  VoiceSettings mSettings;
  bool mMute = false;
  bool mPaused = false;
  AudioVoice mVoice;
  uint32_t mEpoch = 0;
};

}  // namespace skiff
