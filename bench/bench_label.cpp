// bench_label: rebuilding the mesh of a 1,000-character label (20 lines of
// 49 letters and a line feed), laid out afresh each time (two texts of the
// same length in turn), plain and with both text effects (UIGradientText
// then UISpacingText). bench/run.sh l (l3) prints both / plain (reported).
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/resources/EngineTypes.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "shell/ui/UIGradientText.h"
#include "shell/ui/UISpacingText.h"

namespace {
using namespace skiff;

std::string LabelText(char first) {
  std::string s;
  for (int line = 0; line < 20; ++line) {
    for (int i = 0; i < 49; ++i) s += static_cast<char>(first + (line + i) % 26);
    s += '\n';
  }
  return s;  // 1,000 characters
}

// Calls BuildMesh directly and never steps the engine inside the timed loop, so only the layout,
// the mesh and the effects are measured.
void Rebuild(benchmark::State& state, bool effects) {
  RegisterEngineTypes();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "skiff-bench-label";
  std::filesystem::create_directories(dir);
  EngineOptions options;
  options.persistentDataPath = options.streamingAssetsPath = options.dataPath = dir.string();
  Engine engine(options);
  engine.Start();
  std::ifstream in("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", std::ios::binary | std::ios::ate);
  if (!in) {
    state.SkipWithError("no font: tools/bootstrap installs fonts-wqy-microhei");
    return;
  }
  // The file was opened at its end, so tellg() gives its size; the seek back to 0 must come before
  // the read.
  std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  Font font(std::move(bytes), "bench", 0);

  Canvas* canvas = SceneObject::Create("Canvas", nullptr, true)->AddComponent<Canvas>();
  SceneObject* o = SceneObject::Create("label", canvas->transform(), true);
  o->rectTransform()->setSizeDelta({1200, 600});
  Text* label = o->AddComponent<Text>();
  label->font = &font;
  label->fontSize = 20;
  // A line wider than the 1200 units is not wrapped, which keeps the layout at 20 lines.
  label->horizontalOverflow = HorizontalWrapMode::Overflow;
  if (effects) {
    o->AddComponent<shell::UIGradientText>();
    o->AddComponent<shell::UISpacingText>()->Spacing = 2;
  }
  const std::string texts[2] = {LabelText('a'), LabelText('A')};
  // One frame lets the new canvas, label and effects go through their start before BuildMesh is
  // called by hand.
  engine.Step(1.0f / 60);
  VertexHelper mesh;
  // Both texts' glyphs in the atlas before timing.
  for (const std::string& t : texts) {
    label->text = t;
    label->BuildMesh(mesh, *canvas);
  }
  int turn = 0;
  for (auto _ : state) {
    // The index flips 1, 0, 1, 0, so successive iterations set different texts and a layout kept
    // from one cannot serve the next.
    label->text = texts[turn ^= 1];
    label->BuildMesh(mesh, *canvas);
    // Keeps the compiler from dropping a mesh that nothing else reads inside the loop.
    benchmark::DoNotOptimize(mesh.vertices().data());
  }
  // Checks the last mesh built: 1,000 characters, line feeds included, give 4 vertices each when
  // plain and 6 each with the effects. Any other count means the timing covered different work.
  if (mesh.currentVertCount() != (effects ? 6000 : 4000)) state.SkipWithError("unexpected mesh size");
  state.counters["vertices"] = mesh.currentVertCount();
}

void Plain(benchmark::State& state) { Rebuild(state, false); }
void BothEffects(benchmark::State& state) { Rebuild(state, true); }

BENCHMARK(Plain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BothEffects)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
