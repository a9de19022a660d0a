// bench_frame: the engine's own cost of one Engine::Step over 10,000 scene
// objects. 100 top-level objects carry a behaviour with Update; each has 99
// children with a behaviour that has no frame hook and an image outside any
// canvas. "Active" steps the scene as it is, "Deactivated" with every object
// switched off, "Idle" with all objects on but the 100 Update behaviours
// disabled. Since the frame's cost should follow the objects that do work,
// active / deactivated stays close to 1 (bench/run.sh g, goal <= 1.3), and
// idle / deactivated shows what the 9,900 idle objects cost.
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/resources/EngineTypes.h"
#include "engine/ui/Image.h"

namespace {
using namespace skiff;

constexpr int ROOTS = 100;
constexpr int CHILDREN = 99;  // per root: 100 + 9,900 objects

int gTicks = 0;

class Ticker : public Behaviour {
 public:
  void Update() override { ++gTicks; }
};

// A behaviour with no frame hook at all, like most UI parts.
class Idle : public Behaviour {
 public:
  int enables = 0;
  void OnEnable() override { ++enables; }
};

enum class Scene { Active, Idle, Deactivated };

void BuildScene(Scene scene) {
  const bool active = scene != Scene::Deactivated;
  for (int r = 0; r < ROOTS; ++r) {
    SceneObject* root = SceneObject::Create("root" + std::to_string(r), nullptr, true);
    root->AddComponent<Ticker>()->setEnabled(scene == Scene::Active);
    for (int c = 0; c < CHILDREN; ++c) {
      SceneObject* kid = SceneObject::Create("item", root->transform(), true);
      kid->AddComponent<Idle>();
      kid->AddComponent<Image>();
      if (!active) kid->SetActive(false);
    }
    if (!active) root->SetActive(false);
  }
}

void StepScene(benchmark::State& state, Scene scene) {
  RegisterEngineTypes();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "skiff-bench-frame";
  std::filesystem::create_directories(dir);
  EngineOptions options;
  options.persistentDataPath = options.streamingAssetsPath = options.dataPath = dir.string();
  Engine engine(options);
  engine.Start();
  BuildScene(scene);
  // Past the start phase: every behaviour that will start has started.
  for (int i = 0; i < 3; ++i) engine.Step(1.0f / 60);
  gTicks = 0;
  for (auto _ : state) engine.Step(1.0f / 60);
  const int expected = scene == Scene::Active ? ROOTS * static_cast<int>(state.iterations()) : 0;
  if (gTicks != expected) state.SkipWithError("Update ran for the wrong behaviours");
  state.counters["objects"] = static_cast<double>(engine.sceneObjects().size());
}

void Active(benchmark::State& state) { StepScene(state, Scene::Active); }
void Idle(benchmark::State& state) { StepScene(state, Scene::Idle); }
void Deactivated(benchmark::State& state) { StepScene(state, Scene::Deactivated); }

BENCHMARK(Active)->Unit(benchmark::kMicrosecond);
BENCHMARK(Idle)->Unit(benchmark::kMicrosecond);
BENCHMARK(Deactivated)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
