// bench_draw MODE [FRAMES]: 10,000 sprites of 32 x 32 pixels, each moved
// every frame by its own Update behaviour (bouncing in an 800 x 600
// screen), drawn through the render system; prints the process CPU time per
// frame ("cpu_ms_per_frame X") over FRAMES frames after 30 warm-up frames.
//   null      the recording null backend: the engine's own cost (scene
//             update, draw-list build, backend)
//   software  an SDL window (needs a display) and SDL's software renderer,
//             vsync off: the cost of putting the frame on screen too
// bench/run.sh h compares both with the same scene in bench/love/sprites.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/DrawBench.h"
#include "engine/assets/Sprite.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/resources/EngineTypes.h"

namespace {
using namespace skiff;

constexpr int SPRITES = 10'000;
constexpr int WIDTH = 800, HEIGHT = 600;

// World units are pixels here: the camera shows HEIGHT units.
class Mover : public Behaviour {
 public:
  Vector2 velocity;
  void Update() override {
    Vector3 p = transform()->localPosition();
    p.x += velocity.x / 60;
    p.y += velocity.y / 60;
    if (p.x < 0 || p.x > WIDTH) velocity.x = -velocity.x;
    if (p.y < 0 || p.y > HEIGHT) velocity.y = -velocity.y;
    transform()->setLocalPosition(p);
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::string mode;
  int frames = 0;
  if (!bench::ReadArgs(argc, argv, "bench_draw", mode, frames)) return 2;
  RegisterEngineTypes();
  std::unique_ptr<Engine> running = bench::StartEngine(mode, "bench_draw", WIDTH, HEIGHT);
  if (!running) return 1;
  Engine& engine = *running;

  SceneObject* cam = SceneObject::Create("Camera");
  cam->setTag("MainCamera");
  cam->transform()->setPosition({WIDTH / 2.0f, HEIGHT / 2.0f, -10});
  cam->AddComponent<Camera>()->orthographicSize = HEIGHT / 2.0f;

  Texture texture(32, 32);
  std::vector<uint8_t> px(32 * 32 * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = static_cast<uint8_t>(i / 4 % 32 * 8);
    px[i + 1] = static_cast<uint8_t>(i / 128 * 8);
    px[i + 2] = 200;
    px[i + 3] = 255;
  }
  texture.SetPixels(std::move(px));
  Sprite sprite(&texture, {}, {0.5f, 0.5f}, 1);

  // The same start as bench/love/sprites: a fixed pseudo-random sequence.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<float>(seed >> 16 & 0x7fff) / 32767.0f;
  };
  for (int i = 0; i < SPRITES; ++i) {
    SceneObject* o = SceneObject::Create("s");
    o->transform()->setLocalPosition({next() * WIDTH, next() * HEIGHT, 0});
    o->AddComponent<SpriteRenderer>()->sprite = &sprite;
    o->AddComponent<Mover>()->velocity = {next() * 200 - 100, next() * 200 - 100};
  }

  const double perFrame = bench::CpuPerFrame(engine, frames);
  if (NullRenderBackend* null = engine.System<RenderSystem>().nullBackend())
    if (null->drawList().size() != SPRITES + 0u) {
      std::fprintf(stderr, "bench_draw: %zu sprites drawn, not %d\n", null->drawList().size(), SPRITES);
      return 1;
    }
  std::printf("cpu_ms_per_frame %.4f\n", perFrame * 1000);
  return 0;
}
