/*
 * Plays music on one source and sounds on reusable players, with timed tasks deciding when a clip
 * is over. PlayMusicSet records the set and starts a task that plays its clips in turn. A one-shot
 * sound borrows a player and its task gives it back, while a looping one keeps its player in
 * mLoops until it is stopped. References can turn null when their object is destroyed, so the
 * tasks fetch players again after a wait. Ready must run before the source or the saved switches
 * are used.
 */
#include "shell/audio/AudioManager.h"

#include "engine/core/Console.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneObject.h"
#include "shell/assets/AssetManager.h"
#include "shell/core/AppFacade.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(AudioManager, Manager::StaticType()) {
  t.describe("Music, music sets, one-shot and looping sounds, with the music and sound switches.");
  t.constant("CLICK_SOUND", AudioManager::CLICK_SOUND, "Asset path of the button-click sound.");
  t.constant("MUSIC_SET", AudioManager::MUSIC_SET, "Preference key of the music switch.");
  t.constant("SOUND_SET", AudioManager::SOUND_SET, "Preference key of the sound switch.");
  t.method("PlayMusic", &AudioManager::PlayMusic, "Plays one clip as the music set.").params("path");
  t.method("PlayMusicSet", &AudioManager::PlayMusicSet, "Plays clip paths separated by | one after another.")
      .params("set");
  t.method("PauseMusic", &AudioManager::PauseMusic, "Pauses the music; playing a set again starts it over.");
  t.method("StopMusic", &AudioManager::StopMusic, "Stops the music.");
  t.method("BackMusic", &AudioManager::BackMusic, "Plays the set before the current one again.");
  t.method("PlaySound", &AudioManager::PlaySound, "Plays a clip once at a volume from 0 to 1.")
      .params("path", "volume");
  t.method("PlayLoopSound", &AudioManager::PlayLoopSound, "Loops a clip under a key.").params("key", "path");
  t.method("StopLoopSound", &AudioManager::StopLoopSound, "Stops the looping sound of a key.").params("key");
  t.readWrite("MEnable", &AudioManager::MEnable, &AudioManager::setMEnable, "The music switch, kept in Prefs.");
  t.readWrite("SEnable", &AudioManager::SEnable, &AudioManager::setSEnable, "The sound switch, kept in Prefs.");
}

namespace {
// Empty pieces are kept, and even an empty set gives one entry, so PlaySet can index the result
// and divide by its size. The set a||b gives a, an empty path and b.
std::vector<std::string> SplitSet(const std::string& set) {
  std::vector<std::string> paths;
  size_t from = 0;
  for (size_t bar; (bar = set.find('|', from)) != std::string::npos; from = bar + 1)
    paths.push_back(set.substr(from, bar - from));
  paths.push_back(set.substr(from));
  return paths;
}
}  // namespace

void AudioManager::Ready() {
  if (mReady) return;
  mReady = true;
  mAudio = gameObject()->AddComponent<AudioSource>();
  // A saved value other than 1 counts as off.
  mMenable = Prefs::GetInt(MUSIC_SET, 1) == 1;
  mSenable = Prefs::GetInt(SOUND_SET, 1) == 1;
}

AudioSource* AudioManager::musicChannel() {
  Ready();
  return mAudio.get();
}

AudioSource* AudioManager::loopPlayer(const std::string& key) const {
  auto it = mLoops.find(key);
  return it == mLoops.end() ? nullptr : it->second.get();
}

AudioClip* AudioManager::Load(const std::string& path) {
  auto it = mDict.find(path);
  if (it != mDict.end()) {
    if (AudioClip* c = it->second.get()) return c;
    mDict.erase(it);  // its bundle was unloaded: load it again
  }
  AssetManager* assets = AppFacade::Instance()->GetManager<AssetManager>();
  AudioClip* clip = assets ? assets->LoadAudioClip(path) : nullptr;
  // Failures are not cached, so a missing clip is asked for again next time. A dead entry is
  // erased above because emplace would not replace it.
  if (clip) mDict.emplace(path, clip);
  return clip;
}

AudioSource* AudioManager::TakePlayer() {
  while (!mQueue.empty()) {
    AudioSource* p = mQueue.front().get();
    mQueue.pop_front();
    if (p) return p;
  }
  SceneObject* o = SceneObject::Create("AudioPlayer", transform());
  return o->AddComponent<AudioSource>();
}

// Looping is cleared because PlayOnce does not set it. Volume stays as it was, so whoever takes a
// player must set it.
void AudioManager::ReturnPlayer(AudioSource* player) {
  player->Stop();
  player->setLoop(false);
  mQueue.emplace_back(player);
}

Task AudioManager::PlayOnce(ObjectRef<AudioSource> player, ObjectRef<AudioClip> clip) {
  if (AudioSource* p = player.get(); p && clip.get()) {
    p->clip = clip;
    p->Play();
    // Playing time shrinks as pitch rises: a 10 second clip at pitch 2 waits 5 seconds.
    co_await Seconds(clip.get()->length() / p->pitch());
  }
  // Also reached without a clip, so a failed load does not lose the player.
  if (AudioSource* p = player.get()) ReturnPlayer(p);
}

// Takes the set by value because the task can outlive the caller's string.
Task AudioManager::PlaySet(std::string set) {
  const std::vector<std::string> paths = SplitSet(set);
  size_t index = 0;
  size_t failedInARow = 0;
  for (;;) {
    AudioClip* clip = Load(paths[index]);
    AudioSource* channel = mAudio.get();
    if (!channel) co_return;
    if (clip) {
      // A clip that loads resets the count, so only a full round of failures ends the task. If
      // just b of a|b loads, the count goes to 1 and back to 0.
      failedInARow = 0;
      channel->clip = clip;
      channel->Play();
      co_await Seconds(clip->length() / channel->pitch());
    } else if (++failedInARow == paths.size()) {
      // Trying again at once would never end within the frame.
      channel->Stop();
      Console::Warning("Music set " + set + " has no clip that loads; it stays silent until played again");
      co_return;
    }
    index = (index + 1) % paths.size();
  }
}

void AudioManager::PlayMusicSet(const std::string& set) {
  Ready();
  // This moves out of mMusic, so the argument must not refer to mMusic or mBackup; BackMusic and
  // setMEnable pass copies for that reason.
  mBackup = std::move(mMusic);
  mMusic = set;
  // The set is recorded even with music off, so that setMEnable can start it later.
  if (!mMenable) return;
  mMusicTask.Stop();
  mMusicTask = {};
  mMusicTask = StartTask(this, PlaySet(set));
}

void AudioManager::PauseMusic() {
  Ready();
  // Without this the task's wait would run out and start the next clip during the pause.
  mMusicTask.Stop();
  if (AudioSource* a = mAudio.get()) a->Pause();
}

void AudioManager::StopMusic() {
  Ready();
  mMusicTask.Stop();
  if (AudioSource* a = mAudio.get()) a->Stop();
}

void AudioManager::BackMusic() {
  // The two sets swap places: after A and then B, calling this twice plays A and then B.
  if (mBackup) PlayMusicSet(std::string(*mBackup));
}

void AudioManager::PlaySound(const std::string& path, float volume) {
  if (!isInit || !mSenable) return;
  Ready();
  AudioSource* player = TakePlayer();
  player->setVolume(volume);
  StartTask(this, PlayOnce(player, Load(path)));
}

void AudioManager::PlayLoopSound(const std::string& key, const std::string& path) {
  Ready();
  AudioSource* player = loopPlayer(key);
  if (!player) {
    player = TakePlayer();
    player->setLoop(true);
    player->setVolume(mSenable ? 1 : 0);
    mLoops[key] = player;
  }
  AudioClip* clip = Load(path);
  // A failed load also ends whatever was looping under this key, and its player goes back to the
  // queue.
  if (!clip) {
    mLoops.erase(key);
    ReturnPlayer(player);
    return;
  }
  player->clip = clip;
  player->Play();
}

void AudioManager::StopLoopSound(const std::string& key) {
  auto it = mLoops.find(key);
  if (it == mLoops.end()) return;
  AudioSource* player = it->second.get();
  mLoops.erase(it);
  if (player) ReturnPlayer(player);
}

void AudioManager::setMEnable(bool on) {
  Ready();
  mMenable = on;
  Prefs::SetInt(MUSIC_SET, on ? 1 : 0);
  if (!on)
    StopMusic();
  else if (mMusic)
    PlayMusicSet(std::string(*mMusic));
}

void AudioManager::setSEnable(bool on) {
  Ready();
  // Loops keep running at volume 0 while sound is off, so switching it on makes them audible
  // without a restart.
  if (on != mSenable)
    for (auto& [key, ref] : mLoops)
      if (AudioSource* p = ref.get()) p->setVolume(on ? 1 : 0);
  mSenable = on;
  Prefs::SetInt(SOUND_SET, on ? 1 : 0);
}

}  // namespace skiff::shell
