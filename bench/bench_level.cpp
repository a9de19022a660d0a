// bench_level MODE [FRAMES]: a 64 x 64 tile level (one Tilemap of 8 tile
// kinds cut from one 64 x 32 atlas) under 2,000 animated walkers (as in
// bench_walkers: a 4 x 4 sheet at 8 fps, a shadow, a walk to one
// pseudo-random point after another), the whole level in an 800 x 600 view.
// Prints the process CPU time per frame ("cpu_ms_per_frame X") over FRAMES
// frames after 30 warm-up frames.
//   null      the recording null backend: the engine's own cost
//   software  an SDL window (needs a display) and SDL's software renderer,
//             vsync off
// bench/run.sh k4 compares both with the same level in bench/love/level.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/DrawBench.h"
#include "engine/assets/Sprite.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/tilemap/Tilemap.h"
#include "engine/tilemap/TilemapRenderer.h"
#include "shell/app/ShellTypes.h"
#include "shell/world/CharacterAnimation.h"

namespace {
using namespace skiff;
using namespace skiff::shell;

constexpr int WALKERS = 2'000;
constexpr int LEVEL = 64;  // tiles a side, one unit a tile
constexpr int WIDTH = 800, HEIGHT = 600;

// Opaque pixels of a few colours, so that the software renderer blends
// real texels.
void Fill(Texture& t, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> px(static_cast<size_t>(t.width()) * t.height() * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    const size_t x = i / 4 % static_cast<size_t>(t.width()), y = i / 4 / static_cast<size_t>(t.width());
    px[i] = static_cast<uint8_t>(r + x * 3);
    px[i + 1] = static_cast<uint8_t>(g + y * 3);
    px[i + 2] = b;
    px[i + 3] = 255;
  }
  t.SetPixels(std::move(px));
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode;
  int frames = 0;
  if (!bench::ReadArgs(argc, argv, "bench_level", mode, frames)) return 2;
  RegisterShellTypes();
  std::unique_ptr<Engine> running = bench::StartEngine(mode, "bench_level", WIDTH, HEIGHT);
  if (!running) return 1;
  Engine& engine = *running;

  SceneObject* cam = SceneObject::Create("Camera");
  cam->setTag("MainCamera");
  cam->transform()->setPosition({LEVEL / 2.0f, LEVEL / 2.0f, -10});
  cam->AddComponent<Camera>()->orthographicSize = LEVEL / 2.0f;

  // The same start as bench/love/level: a fixed pseudo-random sequence.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<float>(seed >> 16 & 0x7fff) / 32767.0f;
  };

  Texture atlas(64, 32), sheet(128, 128), shade(32, 16);
  Fill(atlas, 60, 120, 60);
  Fill(sheet, 40, 40, 200);
  Fill(shade, 0, 0, 0);
  std::vector<std::unique_ptr<Sprite>> tiles, frames16;
  for (int i = 0; i < 8; ++i)
    tiles.push_back(std::make_unique<Sprite>(
        &atlas, Rect{static_cast<float>(i % 4 * 16), static_cast<float>(i / 4 * 16), 16, 16}, Vector2{0, 0}, 16));
  for (int i = 0; i < 16; ++i)
    frames16.push_back(std::make_unique<Sprite>(
        &sheet, Rect{static_cast<float>(i % 4 * 32), static_cast<float>(i / 4 * 32), 32, 32}, Vector2{0.5f, 0.5f}, 32));
  Sprite shadowSprite(&shade, Rect{}, Vector2{0.5f, 0.5f}, 32);

  SceneObject* ground = SceneObject::Create("ground");
  auto* map = ground->AddComponent<Tilemap>();
  map->setCellBounds({0, 0, LEVEL, LEVEL});
  Tile tile;
  for (int y = 0; y < LEVEL; ++y)
    for (int x = 0; x < LEVEL; ++x) {
      tile.sprite = tiles[static_cast<size_t>(next() * 7.999f)].get();
      map->SetTile(x, y, &tile);
    }
  ground->AddComponent<TilemapRenderer>()->sortingOrder = -1;

  for (int i = 0; i < WALKERS; ++i) {
    SceneObject* go = SceneObject::Create("walker");
    go->transform()->setLocalPosition({next() * LEVEL, next() * LEVEL, 0});
    go->AddComponent<SpriteRenderer>();
    auto* body = go->AddComponent<UISpriteRenderAnimation>();
    SceneObject* shadow = SceneObject::Create("shadow", go->transform());
    shadow->transform()->setLocalPosition({0, -0.4f, 0});
    auto* shadowRenderer = shadow->AddComponent<SpriteRenderer>();
    shadowRenderer->sprite = &shadowSprite;
    auto* data = go->AddComponent<CharacterData>();
    for (auto& f : frames16) data->sprites.emplace_back(f.get());
    auto* w = go->AddComponent<CharacterAnimation>();
    w->anim = body;
    w->shadow = shadowRenderer;
    w->InitData(data);
    const float speed = 1 + next() * 2;
    w->onFinish = [w, speed, &next] { w->MoveTo({next() * LEVEL, next() * LEVEL, 0}, speed); };
    w->MoveTo({next() * LEVEL, next() * LEVEL, 0}, speed);
  }

  const double perFrame = bench::CpuPerFrame(engine, frames);
  if (NullRenderBackend* null = engine.System<RenderSystem>().nullBackend()) {
    size_t quads = 0;
    for (const DrawItem& d : null->drawList()) quads += d.quads.empty() ? 1 : d.quads.size() / 4;
    if (quads != static_cast<size_t>(LEVEL * LEVEL + 2 * WALKERS)) {
      std::fprintf(stderr, "bench_level: %zu quads drawn, not %d\n", quads, LEVEL * LEVEL + 2 * WALKERS);
      return 1;
    }
  }
  std::printf("cpu_ms_per_frame %.4f\n", perFrame * 1000);
  return 0;
}
