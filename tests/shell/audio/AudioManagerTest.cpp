/*
 * Plays music sets, one-shot sounds and looping sounds through an AudioManager on a null audio
 * device, and checks what started, when, and on which player. The fixture first writes small
 * bundles to disk, then Make builds the managers that load from them. A path such as "audio/a.wav"
 * becomes a clip through the asset manager and is then played on an AudioSource, while the device
 * records each start for the tests to read back. Game time moves only when a test steps it, so the
 * order of plays and steps decides every result.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/backends/null/NullAudioBackend.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/lua/LuaState.h"
#include "shell/assets/AssetManager.h"
#include "shell/audio/AudioManager.h"
#include "shell/core/AppConst.h"
#include "shell/core/NotiConst.h"
#include "shell/screen/LangManager.h"
#include "tests/engine/assets/BundleFiles.h"
#include "tests/support/ShellFixture.h"

namespace skiff::shell {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The shipped bundle audio.ab holds the clips a (1 s), b (2 s), c (0.5 s)
// and click (0.25 s); the null backend runs them in game time.
class AudioManagerTest : public test::ShellTest {
 protected:
  void SetUp() override {
    test::ShellTest::SetUp();
    // The folder has to exist before the bundles are written into it, and the bundles before Make
    // sets up the asset manager.
    fs::create_directories(AppConst::AssetsPath());
    json clips = json::array();
    std::vector<test::ZipEntry> payloads;
    // Only the first pair is spelled out: it fixes the element type of the list, and the other
    // braces convert to it.
    for (auto [name, length] : {std::pair{"a", 1.0}, {"b", 2.0}, {"c", 0.5}, {"click", 0.25}}) {
      // The entry name ties an asset to its payload, so both lists must use the same name. The
      // length comes from the metadata, as the payload is never decoded.
      clips.push_back({{"name", name}, {"type", "AudioClip"}, {"entry", name}, {"meta", {{"length", length}}}});
      payloads.push_back({name, "not decoded by the null backend"});
    }
    test::WriteBundle(AppConst::AssetsPath() + "audio.ab", {{"name", "audio.ab"}, {"assets", clips}}, payloads);
    test::WriteBundle(
        AppConst::AssetsPath() + "index.ab",
        {{"name", "index.ab"},
         {"assets", {{{"name", "AssetBundleManifest"}, {"type", "AssetBundleManifest"}, {"entry", "m"}}}}},
        {{"m", json{{"bundles", json::array()}}.dump()}});
    test::WriteBundle(
        AppConst::AssetsPath() + "assetconfig.ab",
        {{"name", "assetconfig.ab"}, {"assets", {{{"name", "AssetConfig"}, {"type", "TextAsset"}, {"entry", "c"}}}}},
        {{"c", "audio|1"}});
  }

  // The three managers on a main object, without the start-up chain.
  AudioManager* Make(bool initialise = true) {
    AppFacade* app = AppFacade::Instance();
    // Has to come before Startup, or the start-up chain could run next to the managers made here
    // by hand.
    app->RemoveCommand(NotiConst::SPLASH);
    app->Startup(SceneObject::Create("Main"));
    app->AddManager<LangManager>()->Initialize();
    app->AddManager<AssetManager>()->Initialize();
    mAudio = app->AddManager<AudioManager>();
    // Passing false leaves the manager uninitialised, which lets a test check calls made too
    // early.
    if (initialise) mAudio->Initialize();
    // A frame passes before the console is cleared, so messages from setting up do not reach the
    // counts in the tests.
    Step();
    mConsole->Clear();
    return mAudio;
  }
  NullAudioBackend& Device() { return *mEngine->System<AudioSystem>().nullBackend(); }
  // Lists the clip names of all recorded starts in order, including those that have since ended,
  // so repeats show up as repeated names.
  std::vector<std::string> Started() const {
    std::vector<std::string> names;
    for (const auto& s : mEngine->System<AudioSystem>().nullBackend()->starts()) names.push_back(s.clip);
    return names;
  }
  // Needs both checks: a paused channel keeps its clip, so the clip alone does not mean that music
  // is heard.
  std::string Playing() {
    AudioSource* m = mAudio->musicChannel();
    return m->isPlaying() && m->clip.get() ? m->clip.get()->name() : "";
  }
  // Counts busy and idle players alike, as each is a child of the manager's object. The music
  // channel is not among them.
  size_t Players() const { return static_cast<size_t>(mAudio->transform()->childCount()); }

  AudioManager* mAudio = nullptr;
};

TEST_F(AudioManagerTest, SetPlaysItsClipsInOrderEachAfterTheLengthOfTheOneBefore) {
  Make();
  mAudio->PlayMusicSet("audio/a.wav|audio/b.wav|audio/c.wav");
  // a from 0 to 1, b to 3, c to 3.5, then a again.
  struct At {
    double time;
    const char* clip;
  };
  double now = 0;
  for (At at : {At{0.5, "a"}, {1.5, "b"}, {2.9, "b"}, {3.2, "c"}, {3.6, "a"}, {4.8, "b"}}) {
    // The table holds absolute times, so each step covers only the difference. At 2.9 b still has
    // 0.1 s to go, at 3.6 c has ended at 3.5, and at 4.8 the second a has ended at about 4.5.
    StepSeconds(at.time - now, 0.05f);
    now = at.time;
    EXPECT_EQ(Playing(), at.clip) << "at " << at.time;
  }
  EXPECT_EQ(Started(), (std::vector<std::string>{"a", "b", "c", "a", "b"}));
  const auto& starts = Device().starts();
  // A change of clip can come up to one 0.05 s step late; the extra 0.001 absorbs rounding.
  EXPECT_NEAR(starts[1].at - starts[0].at, 1.0, 0.051);
  EXPECT_NEAR(starts[2].at - starts[1].at, 2.0, 0.051);
  EXPECT_NEAR(starts[3].at - starts[2].at, 0.5, 0.051);
  // The channel itself must not loop, or a clip would repeat instead of giving way to the next.
  EXPECT_FALSE(mAudio->musicChannel()->loop());
  // A set of one repeats its clip.
  mAudio->PlayMusic("audio/c.wav");
  StepSeconds(1.2, 0.05f);
  // Five starts from the set, then c at about 0, 0.5 and 1.0 within the 1.2 s.
  EXPECT_EQ(Started().size(), 5u + 3u);
  EXPECT_EQ(Started().back(), "c");
}

TEST_F(AudioManagerTest, BackMusicSwitchesBetweenTheLastTwoSets) {
  Make();
  mAudio->PlayMusicSet("audio/a.wav");
  mAudio->PlayMusicSet("audio/b.wav|audio/c.wav");
  Step();
  EXPECT_EQ(Playing(), "b");
  // Swaps the current set with the remembered one: a plays and "b|c" becomes the backup, so a
  // second call swaps them back.
  mAudio->BackMusic();
  Step();
  EXPECT_EQ(Playing(), "a");
  EXPECT_EQ(mAudio->backup(), "audio/b.wav|audio/c.wav");
  mAudio->BackMusic();
  Step();
  EXPECT_EQ(Playing(), "b");  // from its first clip
  EXPECT_EQ(Started(), (std::vector<std::string>{"a", "b", "a", "b"}));
  // Paused, then played again: from the first clip, not where it stood.
  StepSeconds(2.2);
  // b takes 2 s of the 2.2, so c is about 0.2 s into its half second when the pause comes.
  EXPECT_EQ(Playing(), "c");
  mAudio->PauseMusic();
  StepSeconds(3);
  // Three seconds outlast what was left of c, so a pause must also hold back the move to the next
  // clip.
  EXPECT_EQ(Playing(), "");
  EXPECT_TRUE(mAudio->musicChannel()->clip.get() != nullptr);
  mAudio->PlayMusicSet("audio/b.wav|audio/c.wav");
  Step();
  EXPECT_EQ(Playing(), "b");
}

TEST_F(AudioManagerTest, SwitchesPersistAndApply) {
  Make();
  EXPECT_TRUE(mAudio->MEnable());
  EXPECT_TRUE(mAudio->SEnable());
  mAudio->PlayMusicSet("audio/a.wav");
  Step();
  EXPECT_EQ(Playing(), "a");
  mAudio->setMEnable(false);
  // No step in between: switching music off silences it within the call.
  EXPECT_EQ(Playing(), "");
  EXPECT_EQ(Prefs::GetInt("MUSIC", -1), 0);
  // Music off: the set is only remembered, then plays from its first clip.
  mAudio->PlayMusicSet("audio/b.wav|audio/c.wav");
  // Longer than b and c together, so a set that ran on unheard would not be at its first clip
  // afterwards.
  StepSeconds(3);
  EXPECT_EQ(Playing(), "");
  mAudio->setMEnable(true);
  Step();
  EXPECT_EQ(Playing(), "b");
  EXPECT_EQ(Prefs::GetInt("MUSIC", -1), 1);
  mAudio->setSEnable(false);
  EXPECT_EQ(Prefs::GetInt("SOUND", -1), 0);
  const size_t players = Players();
  mAudio->PlaySound("audio/click.wav", 1);
  // With sound off a one-shot is dropped before it takes a player, not played at volume zero.
  EXPECT_EQ(Players(), players);
  EXPECT_EQ(Started().back(), "b");

  // A new run reads the switches back; a "MUSIC" other than 1 is off.
  for (auto [stored, on] : {std::pair{2, false}, {1, true}}) {
    // Stored before the engine goes down, since the next AudioManager reads it while starting up.
    Prefs::SetInt("MUSIC", stored);
    mEngine.reset();
    AppFacade::Instance()->Reset();
    MakeEngine(TempOptions());
    Make();
    EXPECT_EQ(mAudio->MEnable(), on) << stored;
    // Off in both rounds, because the 0 saved under "SOUND" earlier outlives each engine.
    EXPECT_FALSE(mAudio->SEnable());
  }
}

TEST_F(AudioManagerTest, OneShotPlayersArePooled) {
  Make(false);
  mAudio->PlaySound("audio/click.wav", 1);
  EXPECT_EQ(Players(), 0u);  // not initialised yet
  mAudio->Initialize();
  // None of the ten has ended when the next begins, so each needs a player of its own.
  for (int i = 0; i < 10; ++i) mAudio->PlaySound("audio/click.wav", 0.5f);
  EXPECT_EQ(Players(), 10u);
  for (int i = 0; i < 10; ++i) {
    Transform* child = mAudio->transform()->GetChild(i);
    EXPECT_EQ(child->gameObject()->name(), "AudioPlayer");
    auto* p = child->gameObject()->GetComponent<AudioSource>();
    EXPECT_TRUE(p->isPlaying());
    EXPECT_FLOAT_EQ(p->volume(), 0.5f);
  }
  // Just past the clip's 0.25 s, so all ten players have become idle and their voices are free.
  StepSeconds(0.3);
  EXPECT_EQ(mAudio->idlePlayers(), 10u);
  EXPECT_EQ(Device().liveVoices(), 0u);
  for (int i = 0; i < 10; ++i) mAudio->PlaySound("audio/click.wav", 1);
  EXPECT_EQ(Players(), 10u);
  EXPECT_EQ(mAudio->idlePlayers(), 0u);
  EXPECT_EQ(Device().liveVoices(), 10u);
  // A missing clip gives its player back at once.
  mConsole->Clear();
  mAudio->PlaySound("audio/none.wav", 1);
  // All ten are busy again, so an eleventh is made before the load fails, and it then stays as the
  // one idle player.
  EXPECT_EQ(Players(), 11u);
  EXPECT_EQ(mAudio->idlePlayers(), 1u);
  EXPECT_TRUE(mConsole->Contains("Load Asset 'audio/none.wav' Failed!!"));
}

TEST_F(AudioManagerTest, LoopingSoundsFollowTheSoundSwitch) {
  Make();
  mAudio->setSEnable(false);
  // Unlike a one-shot, a loop starts even with sound off. It runs at volume 0, so switching sound
  // on can make it heard.
  mAudio->PlayLoopSound("rain", "audio/c.wav");
  AudioSource* rain = mAudio->loopPlayer("rain");
  ASSERT_NE(rain, nullptr);
  EXPECT_TRUE(rain->loop());
  StepSeconds(2);  // four times its length
  EXPECT_TRUE(rain->isPlaying());
  EXPECT_EQ(rain->volume(), 0);
  mAudio->setSEnable(true);
  EXPECT_EQ(rain->volume(), 1);
  // Switching on again leaves a volume changed elsewhere alone.
  rain->setVolume(0.3f);
  mAudio->setSEnable(true);
  EXPECT_FLOAT_EQ(rain->volume(), 0.3f);
  // The same key switches to the new clip from its start, on the same player.
  mAudio->PlayLoopSound("rain", "audio/a.wav");
  EXPECT_EQ(mAudio->loopPlayer("rain"), rain);
  EXPECT_EQ(rain->clip.get()->name(), "a");
  EXPECT_EQ(rain->time(), 0);
  mAudio->StopLoopSound("rain");
  EXPECT_FALSE(rain->isPlaying());
  // The loop flag must be cleared before the player is pooled, or a later one-shot on it would
  // never end.
  EXPECT_FALSE(rain->loop());
  EXPECT_EQ(mAudio->idlePlayers(), 1u);
  EXPECT_EQ(mAudio->loopCount(), 0u);
  // A clip that does not load gives the key up.
  mAudio->PlayLoopSound("wind", "audio/none.wav");
  EXPECT_EQ(mAudio->loopCount(), 0u);
  // The count stays at 1, so the player taken for "wind" went back to the pool.
  EXPECT_EQ(mAudio->idlePlayers(), 1u);
}

TEST_F(AudioManagerTest, AClipPathIsLoadedOnce) {
  Make();
  AudioClip* a = mAudio->Load("audio/a.wav");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(mConsole->Count("Load AssetBundle: " + AppConst::AssetsPath() + "audio.ab"), 1);
  // Closed but kept: asking the asset manager again would open the bundle.
  AppFacade::Instance()->GetManager<AssetManager>()->UnloadAllAssetBundle(false);
  EXPECT_EQ(mAudio->Load("audio/a.wav"), a);
  // The bundle is still closed, which proves that the second Load was answered from the manager's
  // own store.
  EXPECT_FALSE(AppFacade::Instance()->GetManager<AssetManager>()->IsOpen("audio.ab"));
  // A missing clip is asked for every time.
  EXPECT_EQ(mAudio->Load("audio/none.wav"), nullptr);
  EXPECT_EQ(mAudio->Load("audio/none.wav"), nullptr);
  EXPECT_EQ(mConsole->Count("Load Asset 'audio/none.wav' Failed!!"), 2);
}

TEST_F(AudioManagerTest, ASetOfClipsThatAllFailStopsAndIsTriedOnlyWhenPlayedAgain) {
  Make();
  const std::string set = "audio/x.wav|audio/y.wav";
  mAudio->PlayMusicSet(set);
  StepSeconds(1);
  const std::string said = "Music set " + set + " has no clip that loads; it stays silent until played again";
  // One message after a full second of frames shows that the failed set is not tried again on each
  // frame.
  EXPECT_EQ(mConsole->Count(said), 1);
  EXPECT_EQ(mConsole->Count("Load Asset 'audio/x.wav' Failed!!"), 1);
  EXPECT_EQ(mConsole->Count("Load Asset 'audio/y.wav' Failed!!"), 1);
  EXPECT_EQ(Playing(), "");
  mAudio->PlayMusicSet(set);
  // No step is needed: a set without a loadable clip is found out inside the call.
  EXPECT_EQ(mConsole->Count(said), 2);
  // One good clip among failing ones keeps the set going past them.
  mAudio->PlayMusicSet("audio/x.wav|audio/c.wav");
  StepSeconds(1.1, 0.05f);
  // c starts at about 0, 0.5 and 1.0 within 1.1 s, with x passed over each time round.
  EXPECT_EQ(Started(), (std::vector<std::string>{"c", "c", "c"}));
  EXPECT_EQ(mConsole->Count(said), 2);
}

TEST_F(AudioManagerTest, ScriptsReachEveryMemberAndCannotChangeTheConstants) {
  Make();
  LuaState lua;
  lua.Bind(mAudio->gameObject());
  // The script plays "a|b", then c, then goes back, which leaves "a|b" current from its first
  // clip. The pcall catches the refused assignment so that the script runs on and its result stays
  // in the global ok.
  ASSERT_TRUE(lua.DoString(R"(
    local am = LuaHelper.GetAudioManager()
    assert(AudioManager.CLICK_SOUND == "Audio/Sound/UI_dianji.mp3")
    assert(AudioManager.MUSIC_SET == "MUSIC" and AudioManager.SOUND_SET == "SOUND")
    am:PlayMusicSet("audio/a.wav|audio/b.wav")
    am:PlayMusic("audio/c.wav")
    am:BackMusic()
    am.SEnable = false
    am:PlayLoopSound("rain", "audio/c.wav")
    assert(am.MEnable and not am.SEnable)
    ok = pcall(function() AudioManager.CLICK_SOUND = "other.mp3" end)
    assert(AudioManager.CLICK_SOUND == "Audio/Sound/UI_dianji.mp3")
  )",
                           "=test"))
      << mConsole->Dump();
  EXPECT_EQ(Playing(), "a");
  EXPECT_EQ(Prefs::GetInt("SOUND", -1), 0);
  ASSERT_NE(mAudio->loopPlayer("rain"), nullptr);
  EXPECT_EQ(mAudio->loopPlayer("rain")->volume(), 0);
  lua_getglobal(lua.L(), "ok");
  EXPECT_FALSE(lua_toboolean(lua.L(), -1));
  // Takes off the value pushed by lua_getglobal, leaving the Lua stack as it was.
  lua_pop(lua.L(), 1);
  EXPECT_EQ(AudioManager::CLICK_SOUND, "Audio/Sound/UI_dianji.mp3");
}

}  // namespace
}  // namespace skiff::shell
