// bench_audio: 1,000 one-shot sounds started within one second of game time
// (17 a frame at 60 fps, each clip 0.25 s long) on the null audio backend.
// "Manager" plays them through AudioManager.PlaySound (pooled players, a
// task each, clips cached by path); "Direct" creates a scene object with an
// AudioSource for each, plays it, and removes the objects after the second.
// Both include the frames stepped. bench/run.sh i reports manager / direct
// per sound (goal <= 1.5).
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/assets/AudioClip.h"
#include "engine/assets/BundleWriter.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/backends/null/NullAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "shell/app/ShellTypes.h"
#include "shell/assets/AssetManager.h"
#include "shell/audio/AudioManager.h"
#include "shell/core/AppConst.h"
#include "shell/core/AppFacade.h"
#include "shell/core/NotiConst.h"
#include "shell/screen/LangManager.h"

namespace {
using namespace skiff;
using namespace skiff::shell;
namespace fs = std::filesystem;

constexpr int SOUNDS = 1000;
constexpr int FRAMES = 60;
const std::vector<std::string> PATHS = {"audio/a.wav", "audio/b.wav", "audio/c.wav", "audio/d.wav"};

void Bundle(const fs::path& file, const std::string& name, const std::string& asset, const std::string& type,
            const std::string& payload, nlohmann::json meta = nullptr) {
  BundleWriter w(name);
  nlohmann::json record = {{"name", asset}, {"type", type}};
  if (!meta.is_null()) record["meta"] = meta;
  w.AddAsset(record, asset, payload);
  std::string why;
  if (!w.Write(file, &why)) throw std::runtime_error(why);
}

// The content: an empty manifest, one packing rule and four clips.
fs::path Content() {
  const fs::path dir = fs::temp_directory_path() / "skiff-bench-audio";
  fs::create_directories(dir / "ab");
  Bundle(dir / "ab/index.ab", "index.ab", "AssetBundleManifest", "AssetBundleManifest", R"({"bundles": []})");
  Bundle(dir / "ab/assetconfig.ab", "assetconfig.ab", "AssetConfig", "TextAsset", "audio|1");
  BundleWriter w("audio.ab");
  for (const char* n : {"a", "b", "c", "d"})
    w.AddAsset({{"name", n}, {"type", "AudioClip"}, {"meta", {{"length", 0.25}}}}, n, "pcm");
  std::string why;
  if (!w.Write(dir / "ab/audio.ab", &why)) throw std::runtime_error(why);
  return dir;
}

std::unique_ptr<Engine> MakeEngine(const fs::path& dir) {
  RegisterShell();
  EngineOptions options;
  options.persistentDataPath = options.streamingAssetsPath = options.dataPath = dir.string();
  auto engine = std::make_unique<Engine>(options);
  engine->Start();
  return engine;
}

void Manager(benchmark::State& state) {
  const fs::path dir = Content();
  auto engine = MakeEngine(dir);
  AppFacade* app = AppFacade::Instance();
  app->RemoveCommand(NotiConst::SPLASH);
  app->Startup(SceneObject::Create("Main"));
  app->AddManager<LangManager>()->Initialize();
  app->AddManager<AssetManager>()->Initialize();
  AudioManager* audio = app->AddManager<AudioManager>();
  audio->Initialize();
  engine->Step(1.0f / 60);
  int n = 0;
  for (auto _ : state) {
    for (int f = 0; f < FRAMES; ++f) {
      for (int end = SOUNDS * (f + 1) / FRAMES; n < end; ++n) audio->PlaySound(PATHS[n % PATHS.size()], 1);
      engine->Step(1.0f / 60);
    }
    n = 0;
  }
  // Each second leaves a quarter of its sounds still playing.
  if (engine->System<AudioSystem>().nullBackend()->liveVoices() < SOUNDS / 5)
    state.SkipWithError("the manager's sounds did not play");
  state.SetItemsProcessed(state.iterations() * SOUNDS);
  engine.reset();
  app->Reset();
}

void Direct(benchmark::State& state) {
  const fs::path dir = Content();
  auto engine = MakeEngine(dir);
  std::vector<std::unique_ptr<AudioClip>> clips;
  for (size_t i = 0; i < PATHS.size(); ++i) clips.push_back(std::make_unique<AudioClip>(std::vector<uint8_t>{}, 0.25f));
  std::vector<SceneObject*> made;
  made.reserve(SOUNDS);
  int n = 0;
  for (auto _ : state) {
    for (int f = 0; f < FRAMES; ++f) {
      for (int end = SOUNDS * (f + 1) / FRAMES; n < end; ++n) {
        SceneObject* o = SceneObject::Create("AudioPlayer");
        auto* s = o->AddComponent<AudioSource>();
        s->clip = clips[static_cast<size_t>(n) % clips.size()].get();
        s->Play();
        made.push_back(o);
      }
      engine->Step(1.0f / 60);
    }
    if (engine->System<AudioSystem>().nullBackend()->liveVoices() < SOUNDS / 5)
      state.SkipWithError("the sources did not play");
    for (SceneObject* o : made) Destroy(o);
    made.clear();
    n = 0;
  }
  engine->Step(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * SOUNDS);
}

BENCHMARK(Manager)->Unit(benchmark::kMillisecond);
BENCHMARK(Direct)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
