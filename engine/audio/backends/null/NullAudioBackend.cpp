/*
 * Simulates playback by arithmetic alone: Advance moves each live, unpaused voice by game time
 * times pitch and frees the slot of one that reaches its clip's end without looping. Play hands
 * out a slot and a generation, and calls that take a handle go through Find, which rejects ended
 * voices. The count mLive has to change together with a voice's alive flag and mFree.
 */
#include "engine/audio/backends/null/NullAudioBackend.h"

#include <algorithm>
#include <cmath>

namespace skiff {

void NullAudioBackend::Advance(const AudioClock& now) {
  const double dt = std::max(0.0, now.gameTime - mNow);
  mNow = now.gameTime;
  if (mLive == 0 || dt == 0) return;
  for (uint32_t i = 0; i < mVoices.size(); ++i) {
    Voice& v = mVoices[i];
    if (!v.alive || v.paused) continue;
    v.position += dt * v.settings.pitch;
    if (v.position < v.length) continue;
    // With length 2, position 1.9 and a step of 0.3, a loop reaches 2.2 and wraps to 0.2, keeping
    // the overshoot. A loop of length 0 stays alive unwrapped, since fmod by 0 gives NaN.
    if (v.settings.loop && v.length > 0) {
      v.position = std::fmod(v.position, v.length);
    } else if (!v.settings.loop) {
      v.alive = false;
      --mLive;
      mFree.push_back(i);
    }
  }
}

AudioVoice NullAudioBackend::Play(const AudioClip& clip, const VoiceSettings& settings) {
  const uint32_t slot = TakeVoiceSlot(mVoices, mFree);
  Voice& v = mVoices[slot];
  // A reused slot gets a new generation, so handles of its former voice no longer match.
  v.generation += 1;
  v.alive = true;
  v.paused = false;
  v.length = clip.length();
  v.position = 0;
  v.settings = settings;
  ++mLive;
  mStarts.push_back({clip.name(), mNow, settings.volume * mMaster});
  if (mStarts.size() > KEPT_STARTS) mStarts.pop_front();
  return {slot, v.generation};
}

NullAudioBackend::Voice* NullAudioBackend::Find(AudioVoice h) {
  if (h.slot >= mVoices.size()) return nullptr;
  Voice& v = mVoices[h.slot];
  return v.alive && v.generation == h.generation ? &v : nullptr;
}

const NullAudioBackend::Voice* NullAudioBackend::Find(AudioVoice h) const {
  return const_cast<NullAudioBackend*>(this)->Find(h);
}

void NullAudioBackend::Change(AudioVoice voice, const VoiceSettings& settings) {
  if (Voice* v = Find(voice)) v->settings = settings;
}

void NullAudioBackend::Pause(AudioVoice voice, bool paused) {
  if (Voice* v = Find(voice)) v->paused = paused;
}

void NullAudioBackend::Stop(AudioVoice voice) {
  if (Voice* v = Find(voice)) {
    v->alive = false;
    --mLive;
    mFree.push_back(voice.slot);
  }
}

bool NullAudioBackend::Alive(AudioVoice voice) const { return Find(voice) != nullptr; }

double NullAudioBackend::Position(AudioVoice voice) const {
  const Voice* v = Find(voice);
  return v ? v->position : 0;
}

float NullAudioBackend::Heard(AudioVoice voice) const {
  const Voice* v = Find(voice);
  return v ? v->settings.volume * mMaster : 0;
}

}  // namespace skiff
