#include "engine/audio/backends/sdl2/SdlAudioBackend.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/thread/WorkQueue.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

// A RIFF/WAVE file of `seconds` of a 440 Hz tone, 16-bit mono.
std::vector<uint8_t> Wave(double seconds, int rate = 22050) {
  const uint32_t samples = static_cast<uint32_t>(seconds * rate);
  std::vector<uint8_t> w;
  auto text = [&](const char* s) { w.insert(w.end(), s, s + 4); };
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) w.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](uint32_t v) {
    for (int i = 0; i < 2; ++i) w.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  text("RIFF");
  u32(36 + samples * 2);
  text("WAVE");
  text("fmt ");
  u32(16);
  u16(1);
  u16(1);
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate) * 2);
  u16(2);
  u16(16);
  text("data");
  u32(samples * 2);
  for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.1254))));
  return w;
}

// SDL's dummy audio driver consumes the mixed samples in real time without
// a sound card.
class SdlAudioBackendTest : public test::EngineTest {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EngineTest::SetUp();
    std::string error;
    auto backend = SdlAudioBackend::Open(mEngine->System<WorkQueue>(), &error);
    ASSERT_NE(backend, nullptr) << error;
    mBackend = backend.get();
    mEngine->System<AudioSystem>().SetBackend(std::move(backend));
  }
  void TearDown() override {
    mEngine->System<AudioSystem>().SetBackend(nullptr);
    EngineTest::TearDown();
    unsetenv("SDL_AUDIODRIVER");
  }
  SdlAudioBackend* mBackend = nullptr;
};

TEST_F(SdlAudioBackendTest, AClipStartsPlaysAndEndsNearItsLength) {
  constexpr double LENGTH = 0.4;
  AudioClip clip(Wave(LENGTH), static_cast<float>(LENGTH));
  auto* s = SceneObject::Create("Speaker")->AddComponent<AudioSource>();
  s->clip = &clip;
  s->Play();
  EXPECT_TRUE(s->isPlaying());  // while it is decoded on a worker
  using Clock = std::chrono::steady_clock;
  ASSERT_TRUE(StepUntil([&] { return mBackend->decodedClips() == 1; }));
  const Clock::time_point heard = Clock::now();
  Step();
  EXPECT_TRUE(s->isPlaying());
  ASSERT_TRUE(StepUntil([&] { return !s->isPlaying(); }, 5));
  const double took = std::chrono::duration<double>(Clock::now() - heard).count();
  // The mixer's buffer (1024 frames, 23 ms) and the frame steps blur the end.
  EXPECT_GT(took, LENGTH * 0.8);
  EXPECT_LT(took, LENGTH + 0.5);

  // At half speed the clip lasts twice as long (resampled once, on a worker).
  s->setPitch(0.5f);
  s->Play();
  ASSERT_TRUE(StepUntil([&] { return mBackend->decodedClips() == 2; }));
  const Clock::time_point slow = Clock::now();
  ASSERT_TRUE(StepUntil([&] { return !s->isPlaying(); }, 5));
  const double slowTook = std::chrono::duration<double>(Clock::now() - slow).count();
  EXPECT_GT(slowTook, 2 * LENGTH * 0.8);
  EXPECT_LT(slowTook, 2 * LENGTH + 0.5);
  s->setPitch(1);

  // In the background the device holds: the clip stays where it was.
  s->Play();
  ASSERT_TRUE(StepUntil([&] { return s->time() > 0.05f; }, 5));
  mEngine->PostPause(true);
  Step();
  const float held = s->time();
  const Clock::time_point pausedAt = Clock::now();
  StepUntil([&] { return Clock::now() - pausedAt > std::chrono::duration<double>(LENGTH); }, 5);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->time(), held);
  mEngine->PostPause(false);
  ASSERT_TRUE(StepUntil([&] { return !s->isPlaying(); }, 5));

  // Undecodable bytes play nothing and say so once.
  AudioClip noise(std::vector<uint8_t>(64, 7), 1.0f);
  noise.setName("noise");
  s->clip = &noise;
  s->Play();
  ASSERT_TRUE(StepUntil([&] { return !s->isPlaying(); }, 5));
  int said = 0;
  for (const std::string& line : mConsole->texts()) said += line.rfind("Audio clip noise cannot be decoded: ", 0) == 0;
  EXPECT_EQ(said, 1);
}

}  // namespace
}  // namespace skiff
