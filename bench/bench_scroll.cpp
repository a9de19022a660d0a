// bench_scroll: the cost of one scroll event of a virtualised vertical list
// (UILayoutVertical, a view of 500 over cells of 100: six item views) with
// 10 entries against 1,000,000. Each iteration moves the content by one
// cell and steps a frame, so the scroll view reports the move and the list
// re-binds the view that left. With 10 entries the content goes back and
// forth within its 500 units; with 1,000,000 it runs on down the list. The
// work should follow the pool, not N (bench/run.sh l, goal <= 1.1).
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/resources/EngineTypes.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "shell/ui/UILayoutVertical.h"
#include "shell/ui/UiTypes.h"

namespace {
using namespace skiff;

void ScrollEvent(benchmark::State& state) {
  const int32_t count = static_cast<int32_t>(state.range(0));
  RegisterEngineTypes();
  shell::RegisterUiTypes();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "skiff-bench-scroll";
  std::filesystem::create_directories(dir);
  EngineOptions options;
  options.persistentDataPath = options.streamingAssetsPath = options.dataPath = dir.string();
  Engine engine(options);
  engine.Start();
  SceneObject* canvas = SceneObject::Create("Canvas", nullptr, true);
  canvas->AddComponent<Canvas>();
  SceneObject* view = SceneObject::Create("View", canvas->transform(), true);
  view->rectTransform()->setSizeDelta({300, 500});
  auto* scroll = view->AddComponent<ScrollView>();
  scroll->movementType = MovementType::Unrestricted;
  scroll->inertia = false;
  SceneObject* content = SceneObject::Create("Content", view->transform(), true);
  scroll->content = content->rectTransform();
  SceneObject* templ = SceneObject::Create("Item", nullptr, true);
  templ->AddComponent<Image>();
  templ->SetActive(false);
  auto* list = content->AddComponent<shell::UILayoutVertical>();
  int64_t binds = 0;
  list->onUpdate = [&binds](SceneObject*, int32_t) { ++binds; };
  list->setItemRenderer(templ);
  list->SetDataCount(count);
  for (int i = 0; i < 3; ++i) engine.Step(1.0f / 60);
  const double range = count * 100.0 - 500;
  double y = 0, way = 1;
  binds = 0;
  for (auto _ : state) {
    y += 100 * way;
    if (y >= range || y <= 0) {
      if (count > 10) {
        y = 0;  // back to the top: a jump, then on down
      } else {
        way = -way;
      }
    }
    content->rectTransform()->setAnchoredPosition({0, static_cast<float>(y)});
    engine.Step(1.0f / 60);
  }
  if (binds < state.iterations() / 2) state.SkipWithError("the list did not follow the scrolling");
  state.counters["views"] = list->poolSize();
}

BENCHMARK(ScrollEvent)->Arg(10)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
