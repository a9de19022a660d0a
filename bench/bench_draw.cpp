// bench_draw MODE [FRAMES]: 10,000 sprites of 32 x 32 pixels, each moved
// every frame by its own Update behaviour (bouncing in an 800 x 600
// screen), drawn through the render system; prints the process CPU time per
// frame ("cpu_ms_per_frame X") over FRAMES frames after 30 warm-up frames.
//   null      the recording null backend: the engine's own cost (scene
//             update, draw-list build, backend)
//   software  an SDL window (needs a display) and SDL's software renderer,
//             vsync off: the cost of putting the frame on screen too
// bench/run.sh h compares both with the same scene in bench/love/sprites.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/backends/sdl2/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/backends/sdl2/SdlRenderBackend.h"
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

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const int frames = argc > 2 ? std::atoi(argv[2]) : 300;
  if ((mode != "null" && mode != "software") || frames <= 0) {
    std::fprintf(stderr, "usage: bench_draw null|software [FRAMES]\n");
    return 2;
  }
  RegisterEngineTypes();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "skiff-bench-draw";
  std::filesystem::create_directories(dir);
  EngineOptions options;
  options.persistentDataPath = options.streamingAssetsPath = options.dataPath = dir.string();
  options.screenWidth = WIDTH;
  options.screenHeight = HEIGHT;
  if (mode == "software") options.platform = SdlPlatform::Create;
  Engine engine(options);
  if (mode == "software") {
    auto* sdl = dynamic_cast<SdlPlatform*>(&engine.platform());
    auto backend = sdl ? SdlRenderBackend::ForWindow(sdl->window(), true, false) : nullptr;
    if (!backend) {
      std::fprintf(stderr, "bench_draw: no window to draw in (is there a display?)\n");
      return 1;
    }
    engine.System<RenderSystem>().SetBackend(std::move(backend));
  }
  engine.Start();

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

  for (int i = 0; i < 30; ++i) engine.Step(1.0f / 60);
  const double start = CpuSeconds();
  for (int i = 0; i < frames; ++i) engine.Step(1.0f / 60);
  const double perFrame = (CpuSeconds() - start) / frames;
  if (NullRenderBackend* null = engine.System<RenderSystem>().nullBackend())
    if (null->drawList().size() != SPRITES + 0u) {
      std::fprintf(stderr, "bench_draw: %zu sprites drawn, not %d\n", null->drawList().size(), SPRITES);
      return 1;
    }
  std::printf("cpu_ms_per_frame %.4f\n", perFrame * 1000);
  return 0;
}
