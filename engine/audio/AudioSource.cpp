/*
 * Keeps a source's settings and drives one backend voice through a handle. Setters store the value
 * first and push it only to a live voice, so changes made while silent count at the next Play. The
 * stored handle is used only after Live() has accepted it, which includes matching the epoch noted
 * at Play.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"

namespace skiff {

namespace {
AudioSystem* Device() {
  Engine* e = Engine::Instance();
  return e ? &e->System<AudioSystem>() : nullptr;
}
// The finite test comes first because clamp would let NaN through: a volume of 1.7 becomes 1, and
// NaN becomes `otherwise`.
float Clamped(float v, float lo, float hi, float otherwise) {
  return std::isfinite(v) ? std::clamp(v, lo, hi) : otherwise;
}
}  // namespace

SKIFF_DEFINE_TYPE(AudioSource, Behaviour::StaticType()) {
  t.describe("Plays an audio clip.");
  t.field("clip", &AudioSource::clip, "The clip Play starts.");
  t.property("volume", &AudioSource::volume, &AudioSource::setVolume, "0 to 1.");
  t.property("pitch", &AudioSource::pitch, &AudioSource::setPitch, "Playback speed, 0.01 to 3.");
  t.property("loop", &AudioSource::loop, &AudioSource::setLoop, "Starts over at the clip's end.");
  t.property("mute", &AudioSource::mute, &AudioSource::setMute, "Plays silently.");
  t.readOnly("isPlaying", &AudioSource::isPlaying, "Playing and not paused.");
  t.readOnly("time", &AudioSource::time, "Seconds into the clip.");
  t.method("Play", &AudioSource::Play, "Starts the clip from its start.");
  t.method("Pause", &AudioSource::Pause, "Holds the clip where it is.");
  t.method("UnPause", &AudioSource::UnPause, "Goes on after Pause.");
  t.method("Stop", &AudioSource::Stop, "Stops the clip.");
}

// Works on a copy, so a source at 0.4 plays at 0 while muted and returns to 0.4 afterwards.
VoiceSettings AudioSource::Heard() const {
  VoiceSettings s = mSettings;
  if (mMute) s.volume = 0;
  return s;
}

bool AudioSource::Live() const {
  AudioSystem* d = Device();
  // The epoch is compared before the backend is asked, so a handle from another epoch never
  // reaches it.
  return mVoice && d && mEpoch == d->epoch() && d->backend().Alive(mVoice);
}

void AudioSource::Push() {
  if (Live()) Device()->backend().Change(mVoice, Heard());
}

void AudioSource::setVolume(float v) {
  mSettings.volume = Clamped(v, 0, 1, 1);
  Push();
}

void AudioSource::setPitch(float p) {
  mSettings.pitch = Clamped(p, MIN_PITCH, MAX_PITCH, 1);
  Push();
}

void AudioSource::setLoop(bool on) {
  mSettings.loop = on;
  Push();
}

void AudioSource::setMute(bool on) {
  mMute = on;
  Push();
}

void AudioSource::Play() {
  // Ends the previous voice and clears the pause, even when there turns out to be no clip to
  // start.
  Stop();
  AudioSystem* d = Device();
  const AudioClip* c = clip.get();
  if (!d || !c) return;
  // An empty handle comes back when the clip cannot play, and Live() then reads false.
  mVoice = d->backend().Play(*c, Heard());
  mEpoch = d->epoch();
}

void AudioSource::Pause() {
  // A voice that has ended cannot be paused, so the flag is set only while one is alive.
  if (!Live() || mPaused) return;
  mPaused = true;
  Device()->backend().Pause(mVoice, true);
}

void AudioSource::UnPause() {
  if (!Live() || !mPaused) return;
  mPaused = false;
  Device()->backend().Pause(mVoice, false);
}

void AudioSource::Stop() {
  if (Live()) Device()->backend().Stop(mVoice);
  mVoice = {};
  mPaused = false;
}

bool AudioSource::isPlaying() const { return !mPaused && Live(); }

float AudioSource::time() const { return Live() ? static_cast<float>(Device()->backend().Position(mVoice)) : 0.0f; }

}  // namespace skiff
