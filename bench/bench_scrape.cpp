// bench_scrape [STROKES]: a 512 x 512 scratch card brushed once a frame
// (the brush, Apply and the upload of the changed rows to an SDL software
// renderer's texture) against a plain loop that zeroes the alpha of all
// its pixels, the least a full-texture clear could cost. Prints both per
// frame and brush / loop.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/backends/sdl2/SdlRenderBackend.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "shell/app/ShellTypes.h"
#include "shell/world/UIScrapeImage.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr int SIDE = 512;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }
}  // namespace

int main(int argc, char** argv) {
  using namespace skiff;
  const int strokes = argc > 1 ? std::atoi(argv[1]) : 20000;
  Console::Subscribe([](LogLevel level, const std::string& line) {
    if (level != LogLevel::Info) std::fprintf(stderr, "%s\n", line.c_str());
  });
  shell::RegisterShell();
  EngineOptions options;
  options.screenWidth = SIDE;
  options.screenHeight = SIDE;
  Engine engine(options);
  engine.Start();  // scene 0 first: loading it later would take the card away
  std::string error;
  auto backend = SdlRenderBackend::Offscreen(&error);
  if (!backend) {
    std::fprintf(stderr, "bench_scrape: %s\n", error.c_str());
    return 1;
  }
  SdlRenderBackend* device = backend.get();
  engine.System<RenderSystem>().SetBackend(std::move(backend));

  Texture cover(SIDE, SIDE);
  cover.SetPixels(std::vector<Color>(size_t{SIDE} * SIDE, Color{0.5f, 0.5f, 0.5f, 1}));
  Sprite sprite(&cover);
  SceneObject* canvas = SceneObject::Create("Canvas", nullptr, true);
  canvas->AddComponent<Canvas>();
  SceneObject* o = SceneObject::Create("Card", canvas->transform(), true);
  o->rectTransform()->setAnchorMin({0, 0});
  o->rectTransform()->setAnchorMax({0, 0});
  o->rectTransform()->setSizeDelta({SIDE, SIDE});
  o->rectTransform()->setPosition({SIDE / 2, SIDE / 2, 0});
  o->AddComponent<Image>()->sprite = &sprite;
  auto* card = o->AddComponent<shell::UIScrapeImage>();
  engine.Step(1.0f / 60);  // starts the card and puts its texture on the device
  engine.Step(1.0f / 60);
  if (!card->workingTexture()) {
    std::fprintf(stderr, "bench_scrape: the card did not start\n");
    return 1;
  }

  // Strokes walk the card row by row, 4 pixels apart, so that each clears
  // new pixels; the card is reset (untimed) once it is walked.
  const int uploadsBefore = device->uploads();
  Clock::duration brushing{};
  int x = 0, y = 10;
  for (int i = 0; i < strokes; ++i) {
    const auto t0 = Clock::now();
    card->Brush(x, y);
    brushing += Clock::now() - t0;
    x += 4;
    if (x >= SIDE) {
      x = 0;
      y += 20;
      if (y >= SIDE) {
        y = 10;
        card->Reset();
        engine.Step(1.0f / 60);
      }
    }
  }

  // The loop: every alpha byte of the same texture to 0, once a frame.
  std::vector<uint8_t> px(size_t{SIDE} * SIDE * 4, 255);
  Clock::duration looping{};
  uint64_t sink = 0;
  for (int i = 0; i < strokes; ++i) {
    px[static_cast<size_t>(i % (SIDE * SIDE)) * 4 + 3] = 255;
    const auto t0 = Clock::now();
    uint8_t* p = px.data();
    for (size_t k = 3; k < px.size(); k += 4) p[k] = 0;
    looping += Clock::now() - t0;
    sink += p[static_cast<size_t>(i % 97) * 4 + 3];
  }
  const int uploads = device->uploads() - uploadsBefore;
  const double brush = Micros(brushing) / strokes, loop = Micros(looping) / strokes;
  std::printf(
      "k2 %dx%d UIScrapeImage, radius %d: brush + Apply + row upload %.2f us a frame; alpha loop over the "
      "whole texture %.2f us a frame; brush/loop = %.2f (reported; %d texture uploads in %d frames)%s\n",
      SIDE, SIDE, card->radius, brush, loop, brush / loop, uploads, strokes, sink ? "" : " ");
  return 0;
}
