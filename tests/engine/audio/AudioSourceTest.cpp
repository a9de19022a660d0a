/*
 * Checks playback control without a sound card. An AudioSource starts voices on the null backend,
 * which records the starts and counts live voices, and Step advances the game time that moves
 * those voices along. The tests read the source's own state and the backend's records side by
 * side, so a voice that outlives its source is noticed.
 */
#include "engine/audio/AudioSource.h"

#include <limits>
#include <memory>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/backends/null/NullAudioBackend.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

// Sources on the null backend: clips run their length in game time.
class AudioSourceTest : public test::EngineTest {
 protected:
  // Makes a speaker with a clip of the given length and no audio bytes. The fixture owns a single
  // clip, so another call frees the previous one.
  AudioSource* Source(float length) {
    mClip = std::make_unique<AudioClip>(std::vector<uint8_t>{}, length);
    mClip->setName("clip");
    auto* s = SceneObject::Create("Speaker")->AddComponent<AudioSource>();
    s->clip = mClip.get();
    return s;
  }
  NullAudioBackend& Device() { return *mEngine->System<AudioSystem>().nullBackend(); }
  std::unique_ptr<AudioClip> mClip;
};

TEST_F(AudioSourceTest, PlaysItsLengthOverItsPitchInGameTime) {
  struct Case {
    float pitch;
    float timeScale;
    int framesPlaying;  // frames of 0.1 s after the start that still play
  };
  // The clip lasts 1 / (pitch * timeScale) seconds. At pitch 2 it ends on the fifth frame of 0.1
  // s, and as that frame is not counted, 4 remain. With timeScale 0 it never ends, so the loop's
  // cap of 1000 is the result.
  for (Case c : {Case{1, 1, 9}, {2, 1, 4}, {0.5f, 1, 19}, {1, 0.5f, 19}, {1, 0, 1000}}) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " timeScale " << c.timeScale);
    Time::setTimeScale(c.timeScale);
    AudioSource* s = Source(1.0f);
    s->setPitch(c.pitch);
    s->Play();
    int frames = 0;
    while (frames < 1000) {
      Step(1, 0.1f);
      if (!s->isPlaying()) break;
      ++frames;
    }
    EXPECT_EQ(frames, c.framesPlaying);
    s->Stop();
  }
  // The time scale is static rather than part of the source, so it is put back to 1.
  Time::setTimeScale(1);
}

TEST_F(AudioSourceTest, PauseHoldsLoopWrapsStopEnds) {
  AudioSource* s = Source(1.0f);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0);
  s->Play();
  Step(3, 0.1f);
  EXPECT_NEAR(s->time(), 0.3, 1e-5);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  Step(20, 0.1f);
  EXPECT_NEAR(s->time(), 0.3, 1e-5);
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  // Looping is switched on while the clip plays and must still take effect: 0.3 s plus ten frames
  // of 0.1 s is 1.3 s, which wraps to 0.3 in a clip of 1 s.
  s->setLoop(true);
  Step(10, 0.1f);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.3, 1e-4);
  // Playing again starts over.
  s->Play();
  EXPECT_EQ(s->time(), 0);
  // Playing again replaces the source's voice; a second one would mean the first was left running.
  EXPECT_EQ(Device().liveVoices(), 1u);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(Device().liveVoices(), 0u);
  // Without a clip nothing plays.
  s->clip = nullptr;
  s->Play();
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, VolumeMuteAndTheListenerReachThePlayingVoice) {
  AudioSource* s = Source(5.0f);
  s->setVolume(0.5f);
  s->Play();
  EXPECT_FLOAT_EQ(Device().starts().back().volume, 0.5f);
  s->setMute(true);
  Step();
  ASSERT_TRUE(s->isPlaying());
  // starts() holds the volume given at each start, so the source is played again to record the
  // muted value.
  s->Play();
  EXPECT_EQ(Device().starts().back().volume, 0);
  AudioListener::setVolume(0.5f);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.5f);
  s->setMute(false);
  s->setVolume(3);  // clamped
  EXPECT_EQ(s->volume(), 1);
  s->Play();
  // The source's volume, clamped to 1, is multiplied by the listener's 0.5.
  EXPECT_FLOAT_EQ(Device().starts().back().volume, 0.5f);
  for (float bad : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()}) {
    s->setPitch(bad);
    // A comparison with NaN is false, so this also proves that NaN was not stored as the pitch.
    EXPECT_GE(s->pitch(), AudioSource::MIN_PITCH);
  }
}

TEST_F(AudioSourceTest, AVoiceEndsWithItsSourceAndItsBackend) {
  AudioSource* s = Source(5.0f);
  s->Play();
  s->gameObject()->SetActive(false);
  EXPECT_EQ(Device().liveVoices(), 0u);
  s->gameObject()->SetActive(true);
  s->Play();
  Destroy(s->gameObject());
  // Destroy takes effect by the end of a frame, so one step is needed before counting voices.
  Step();
  EXPECT_EQ(Device().liveVoices(), 0u);
  // A new backend's voice in the old voice's slot is not the source's.
  AudioSource* t = Source(5.0f);
  t->Play();
  mEngine->System<AudioSystem>().SetBackend(nullptr);
  EXPECT_FALSE(t->isPlaying());
  AudioSource* u = Source(5.0f);
  u->Play();
  // t still refers to its voice on the replaced backend; stopping it must not silence the voice u
  // has on the new one.
  t->Stop();
  EXPECT_TRUE(u->isPlaying());
}

TEST_F(AudioSourceTest, TemplatesAndCopiesCarryTheSettings) {
  nlohmann::json node = {
      {"name", "Speaker"},
      {"components", {{{"component", "AudioSource"}, {"volume", 0.25}, {"pitch", 9}, {"loop", true}, {"mute", true}}}}};
  SceneObject* o = InstantiateTemplate(node);
  ASSERT_NE(o, nullptr);
  // The copy is made from the object built from JSON, so a setting lost in either step fails here.
  // Pitch 9 is out of range and must arrive as MAX_PITCH in both.
  for (SceneObject* each : {o, Instantiate(*o)}) {
    auto* s = each->GetComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->volume(), 0.25f);
    EXPECT_FLOAT_EQ(s->pitch(), AudioSource::MAX_PITCH);
    EXPECT_TRUE(s->loop());
    EXPECT_TRUE(s->mute());
  }
}

}  // namespace
}  // namespace skiff
