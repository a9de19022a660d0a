// bench_widgets: one Engine::Step of a screen of 2,000 controls (500 each of
// buttons, toggles, sliders and input fields, with their check marks, fills,
// handles and labels) on a canvas drawn by the null backend, against the
// same screen static: the same graphics with no control on them. The ratio
// (bench/run.sh l, l2) is what the controls themselves add to a frame.
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/resources/EngineTypes.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace {
using namespace skiff;

// Controls per kind; BuildScreen makes four times this many widgets, 2,000 in all.
constexpr int PER_KIND = 500;

// Gives every rectangle of the screen both anchors at (0, 0), so that one placement rule holds for
// widgets and their parts. Returns the RectTransform because callers use it both as a parent and
// to reach the object.
RectTransform* Rect(const char* name, Transform* parent, Vector2 at, Vector2 size) {
  SceneObject* o = SceneObject::Create(name, parent, true);
  RectTransform* r = o->rectTransform();
  r->setAnchorMin({0, 0});
  r->setAnchorMax({0, 0});
  r->setSizeDelta(size);
  r->setAnchoredPosition(at);
  return r;
}

// Builds the same objects, graphics and texts whether or not `live` is set; only the control
// components depend on it. Anything drawn has to stay outside the `if (live)` branches, or the two
// benchmarks stop being comparable.
void BuildScreen(bool live) {
  SceneObject* canvas = SceneObject::Create("Canvas", nullptr, true);
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<GraphicRaycaster>();
  for (int i = 0; i < PER_KIND * 4; ++i) {
    const int kind = i % 4;
    // Twenty columns 34 apart and a hundred rows 12 apart, so the 30 by 10 widgets don't overlap.
    // For i = 47: column 7, row 2, hence (258, 44), and kind 3, an input field.
    const Vector2 at{static_cast<float>(20 + (i % 20) * 34), static_cast<float>(20 + (i / 20) * 12)};
    RectTransform* r = Rect("Widget", canvas->transform(), at, {30, 10});
    r->gameObject()->AddComponent<Image>();
    if (kind == 0) {
      r->gameObject()->AddComponent<Text>()->raycastTarget = false;
      if (live) r->gameObject()->AddComponent<Button>();
    } else if (kind == 1) {
      Image* check = Rect("Check", r, {5, 5}, {8, 8})->gameObject()->AddComponent<Image>();
      if (live) r->gameObject()->AddComponent<Toggle>()->graphic = check;
    } else if (kind == 2) {
      RectTransform* fill = Rect("Fill", r, {0, 0}, {0, 0});
      fill->gameObject()->AddComponent<Image>();
      RectTransform* handle = Rect("Handle", r, {0, 0}, {6, 10});
      handle->gameObject()->AddComponent<Image>();
      if (live) {
        auto* s = r->gameObject()->AddComponent<Slider>();
        // The fill and handle are assigned before the value, so the slider already has both when
        // setValue runs.
        s->fillRect = fill;
        s->handleRect = handle;
        s->setValue(0.5f);
      }
    } else {
      Text* label = Rect("Text", r, {15, 5}, {30, 10})->gameObject()->AddComponent<Text>();
      label->text = "name";
      if (live) {
        auto* f = r->gameObject()->AddComponent<InputField>();
        f->textComponent = label;
        // The same text the label already carries, so both screens show equal text.
        f->setText("name");
      }
    }
  }
}

void StepScreen(benchmark::State& state, bool live) {
  RegisterEngineTypes();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "skiff-bench-widgets";
  std::filesystem::create_directories(dir);
  EngineOptions options;
  options.persistentDataPath = options.streamingAssetsPath = options.dataPath = dir.string();
  Engine engine(options);
  engine.Start();
  BuildScreen(live);
  // Three untimed frames take the first work after building the screen out of the measurement.
  for (int i = 0; i < 3; ++i) engine.Step(1.0f / 60);
  for (auto _ : state) engine.Step(1.0f / 60);
  // BuildScreen itself creates 4,001 objects: the canvas, and eight for each group of four widgets
  // (1 + 2 + 3 + 2).
  state.counters["objects"] = static_cast<double>(engine.sceneObjects().size());
}

void Controls(benchmark::State& state) { StepScreen(state, true); }
void Static(benchmark::State& state) { StepScreen(state, false); }

BENCHMARK(Controls)->Unit(benchmark::kMicrosecond);
BENCHMARK(Static)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
