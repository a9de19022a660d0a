// bench_walkers: the engine's own cost of one Engine::Step (null render
// backend) over 2,000 animated walkers on a 64 x 64 unit level. Each walker
// is a CharacterAnimation with a UISpriteRenderAnimation body playing its
// 4 x 4 sheet at 8 fps and a shadow sprite; it walks to a pseudo-random
// point, and from onFinish to the next. "Walking" steps that scene;
// "Standing" the same objects drawn with every walker and animation
// switched off, so walking / standing shows what walking and animating
// cost on top of drawing 4,000 sprites (bench/run.sh k, k3; reported).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/assets/Sprite.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "shell/app/ShellTypes.h"
#include "shell/world/CharacterAnimation.h"

namespace {
using namespace skiff;
using namespace skiff::shell;

constexpr int WALKERS = 2'000;
constexpr float LEVEL = 64;  // units a side, one unit a tile

struct Level {
  Texture sheetTexture{128, 128};
  Texture shadowTexture{32, 16};
  std::vector<std::unique_ptr<Sprite>> frames;
  std::unique_ptr<Sprite> shade;
  uint32_t seed = 12345;
  float Next() {
    seed = seed * 1103515245u + 12345u;
    return static_cast<float>(seed >> 16 & 0x7fff) / 32767.0f;
  }
};

void Build(Level& level, bool walking) {
  for (int i = 0; i < 16; ++i)
    level.frames.push_back(std::make_unique<Sprite>(
        &level.sheetTexture, Rect{static_cast<float>(i % 4 * 32), static_cast<float>(i / 4 * 32), 32, 32},
        Vector2{0.5f, 0.5f}, 32));
  level.shade = std::make_unique<Sprite>(&level.shadowTexture, Rect{}, Vector2{0.5f, 0.5f}, 32);
  SceneObject* cam = SceneObject::Create("Camera");
  cam->setTag("MainCamera");
  cam->transform()->setPosition({LEVEL / 2, LEVEL / 2, -10});
  cam->AddComponent<Camera>()->orthographicSize = LEVEL / 2;
  for (int i = 0; i < WALKERS; ++i) {
    SceneObject* go = SceneObject::Create("walker");
    go->transform()->setLocalPosition({level.Next() * LEVEL, level.Next() * LEVEL, 0});
    go->AddComponent<SpriteRenderer>();
    auto* body = go->AddComponent<UISpriteRenderAnimation>();
    SceneObject* shadow = SceneObject::Create("shadow", go->transform());
    shadow->transform()->setLocalPosition({0, -0.4f, 0});
    auto* shadowRenderer = shadow->AddComponent<SpriteRenderer>();
    shadowRenderer->sprite = level.shade.get();
    auto* data = go->AddComponent<CharacterData>();
    for (auto& f : level.frames) data->sprites.emplace_back(f.get());
    auto* w = go->AddComponent<CharacterAnimation>();
    w->anim = body;
    w->shadow = shadowRenderer;
    w->InitData(data);
    if (!walking) {
      body->Stop();
      body->setEnabled(false);
      w->setEnabled(false);
      continue;
    }
    const float speed = 1 + level.Next() * 2;
    w->onFinish = [w, speed, &level] { w->MoveTo({level.Next() * LEVEL, level.Next() * LEVEL, 0}, speed); };
    w->MoveTo({level.Next() * LEVEL, level.Next() * LEVEL, 0}, speed);
  }
}

void StepLevel(benchmark::State& state, bool walking) {
  RegisterShellTypes();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "skiff-bench-walkers";
  std::filesystem::create_directories(dir);
  EngineOptions options;
  options.persistentDataPath = options.streamingAssetsPath = options.dataPath = dir.string();
  Engine engine(options);
  engine.Start();
  Level level;
  Build(level, walking);
  for (int i = 0; i < 3; ++i) engine.Step(1.0f / 60);
  for (auto _ : state) engine.Step(1.0f / 60);
  if (NullRenderBackend* null = engine.System<RenderSystem>().nullBackend())
    state.counters["drawn"] = static_cast<double>(null->drawList().size());
}

void Walking(benchmark::State& state) { StepLevel(state, true); }
void Standing(benchmark::State& state) { StepLevel(state, false); }

BENCHMARK(Walking)->Unit(benchmark::kMicrosecond);
BENCHMARK(Standing)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
