#pragma once
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/task/Task.h"
#include "shell/core/Manager.h"

namespace skiff::shell {

// Music and sounds for the scripts. Music is one channel playing a set of
// clip paths ("a|b|c") one after another without end; the set before the
// current one is remembered for BackMusic. Sounds play once on players
// taken from a pool of "AudioPlayer" children, or loop under a key until
// stopped. The music and sound switches persist in Prefs ("MUSIC",
// "SOUND": 1 on, 0 off, missing on). Clips load by asset path through the
// asset manager, once per path.
class AudioManager : public Manager {
  SKIFF_OBJECT(AudioManager)
 public:
  static inline const std::string CLICK_SOUND = "Audio/Sound/UI_dianji.mp3";
  static inline const std::string MUSIC_SET = "MUSIC";
  static inline const std::string SOUND_SET = "SOUND";

  void PlayMusic(const std::string& path) { PlayMusicSet(path); }
  // Makes `set` the current music (the old one becomes the backup) and,
  // when music is on, plays it from its first clip. A set none of whose
  // clips loads stops after one pass, logs once, and is tried again only
  // when it is played again.
  void PlayMusicSet(const std::string& set);
  // There is no resume: playing a set again starts it over.
  void PauseMusic();
  void StopMusic();
  void BackMusic();
  // Once, on a pooled player; only once initialised and with sound on.
  void PlaySound(const std::string& path, float volume);
  // Starts looping on the player of `key` (switching a playing key to the
  // new clip); with sound off it plays at volume 0.
  void PlayLoopSound(const std::string& key, const std::string& path);
  void StopLoopSound(const std::string& key);

  bool MEnable() const { return mMenable; }
  void setMEnable(bool on);
  bool SEnable() const { return mSenable; }
  void setSEnable(bool on);

  // The clip cached under `path`, or loaded and cached; null when missing.
  AudioClip* Load(const std::string& path);
  AudioSource* musicChannel();
  const std::optional<std::string>& music() const { return mMusic; }
  const std::optional<std::string>& backup() const { return mBackup; }
  size_t idlePlayers() const { return mQueue.size(); }
  size_t loopCount() const { return mLoops.size(); }
  AudioSource* loopPlayer(const std::string& key) const;

  void OnStart() override { Ready(); }

 private:
  // The channel, the tables and the switches, made before the first frame
  // (or at the first call, should a script come first).
  void Ready();
  AudioSource* TakePlayer();
  void ReturnPlayer(AudioSource* player);
  Task PlayOnce(ObjectRef<AudioSource> player, ObjectRef<AudioClip> clip);
  Task PlaySet(std::string set);

  bool mReady = false;
  ObjectRef<AudioSource> mAudio;
  std::unordered_map<std::string, ObjectRef<AudioClip>> mDict;
  std::unordered_map<std::string, ObjectRef<AudioSource>> mLoops;
  std::deque<ObjectRef<AudioSource>> mQueue;
  TaskHandle mMusicTask;
  bool mMenable = true;
  bool mSenable = true;
  std::optional<std::string> mMusic;
  std::optional<std::string> mBackup;
};

}  // namespace skiff::shell
