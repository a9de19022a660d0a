#pragma once
#include <deque>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace skiff {

// Plays nothing: each voice runs through its clip's length in game time
// (pitch times the game seconds passed), so headless runs and tests know
// exactly when a clip ends. Keeps the latest starts for tests.
class NullAudioBackend final : public AudioBackend {
 public:
  struct Start {
    std::string clip;  // the clip's name
    double at = 0;     // game time
    float volume = 0;
  };
  static constexpr size_t KEPT_STARTS = 1000;

  const char* name() const override { return "null"; }
  void Advance(const AudioClock& now) override;
  AudioVoice Play(const AudioClip& clip, const VoiceSettings& settings) override;
  void Change(AudioVoice voice, const VoiceSettings& settings) override;
  void Pause(AudioVoice voice, bool paused) override;
  void Stop(AudioVoice voice) override;
  bool Alive(AudioVoice voice) const override;
  double Position(AudioVoice voice) const override;
  void SetMasterVolume(float volume) override { mMaster = volume; }
  // Voices follow game time, which knows of the pause already.
  void SetApplicationPaused(bool) override {}

  // The latest starts, oldest first.
  const std::deque<Start>& starts() const { return mStarts; }
  size_t liveVoices() const { return mLive; }
  // The volume heard of a voice (master applied), 0 when it is not alive.
  float Heard(AudioVoice voice) const;

 private:
  struct Voice {
    uint32_t generation = 0;
    bool alive = false;
    bool paused = false;
    double length = 0;
    double position = 0;
    VoiceSettings settings;
  };
  Voice* Find(AudioVoice v);
  const Voice* Find(AudioVoice v) const;

  std::vector<Voice> mVoices;
  std::vector<uint32_t> mFree;
  std::deque<Start> mStarts;
  size_t mLive = 0;
  double mNow = 0;
  float mMaster = 1;
};

}  // namespace skiff
