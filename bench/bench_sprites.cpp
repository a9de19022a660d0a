// bench_sprites skiff STREAMING_ASSETS | direct ASSETS: loads the 1000
// sprites of gen_sprites.py and decodes their pixels, either through the
// asset manager (10 bundles, LoadSprite) or straight from the PNG files with
// stb_image. Both print the same checksum of the pixels.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <stb/stb_image.h>

#include "engine/assets/Sprite.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/SceneObject.h"
#include "shell/app/ShellTypes.h"
#include "shell/assets/AssetManager.h"
#include "shell/screen/LangManager.h"

namespace fs = std::filesystem;

namespace {
// The product, 10 * 100 = 1000, is also the pass mark: a mode exits with 0 only if that many
// sprites decoded.
constexpr int BUNDLES = 10, SPRITES = 100;

// Relative on purpose: LoadSprite gets it as it stands, while Direct joins it to its assets
// folder. SpritePath(3, 42) gives "sprites/b3/s42.png".
std::string SpritePath(int b, int s) { return "sprites/b" + std::to_string(b) + "/s" + std::to_string(s) + ".png"; }

// Independent of row order: textures keep their rows bottom to top.
uint64_t Checksum(const uint8_t* px, size_t n) {
  // A plain sum of bytes: {1, 2} and {2, 1} both give 3. Each byte adds at most 255, so 64 bits do
  // not overflow here.
  uint64_t sum = 0;
  for (size_t i = 0; i < n; ++i) sum += px[i];
  return sum;
}

int Skiff(const fs::path& streaming) {
  // Subscribed before the engine exists, so that messages from its start-up are caught too. They
  // go to stderr, which leaves stdout to the result line.
  skiff::Console::Subscribe([](skiff::LogLevel level, const std::string& line) {
    if (level != skiff::LogLevel::Info) std::fprintf(stderr, "%s\n", line.c_str());
  });
  skiff::shell::RegisterShell();
  skiff::EngineOptions options;
  options.streamingAssetsPath = streaming.string();
  options.persistentDataPath = (streaming / "unused").string();
  skiff::Engine engine(options);
  skiff::SceneObject* main = skiff::SceneObject::Create("Main");
  main->AddComponent<skiff::shell::LangManager>()->Initialize();
  auto* assets = main->AddComponent<skiff::shell::AssetManager>();
  assets->Initialize();
  if (!assets->isInit) return 1;
  uint64_t sum = 0;
  int loaded = 0;
  for (int b = 0; b < BUNDLES; ++b)
    for (int s = 0; s < SPRITES; ++s) {
      skiff::Sprite* sprite = assets->LoadSprite(SpritePath(b, s));
      // A sprite that fails to load is skipped, not fatal; the count then falls short of 1000 and
      // the exit code is 1.
      if (!sprite || !sprite->texture) continue;
      const auto& px = sprite->texture->pixels();
      sum += Checksum(px.data(), px.size());
      ++loaded;
    }
  std::printf("%d sprites, checksum %016llx\n", loaded, static_cast<unsigned long long>(sum));
  return loaded == BUNDLES * SPRITES ? 0 : 1;
}

int Direct(const fs::path& assets) {
  // Kept like the asset manager keeps its textures: loading means having them.
  std::vector<std::unique_ptr<stbi_uc, void (*)(void*)>> images;
  uint64_t sum = 0;
  int loaded = 0;
  for (int b = 0; b < BUNDLES; ++b)
    for (int s = 0; s < SPRITES; ++s) {
      auto bytes = skiff::files::ReadAll(assets / SpritePath(b, s));
      if (!bytes) continue;
      int w = 0, h = 0, n = 0;
      // The last argument forces four channels whatever the file holds, so the buffer is w * h * 4
      // bytes; n only receives the file's own channel count.
      stbi_uc* px = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                          static_cast<int>(bytes->size()), &w, &h, &n, 4);
      if (!px) continue;
      // The cast comes first so that the whole product is computed in size_t, not int.
      sum += Checksum(px, static_cast<size_t>(w) * h * 4);
      // From here the vector owns the buffer and frees it with stbi_image_free when the function
      // returns.
      images.emplace_back(px, &stbi_image_free);
      ++loaded;
    }
  std::printf("%d sprites, checksum %016llx\n", loaded, static_cast<unsigned long long>(sum));
  return loaded == BUNDLES * SPRITES ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  // Any other argument count leaves the mode empty and ends at the usage text, so argv[2] is read
  // only when it exists.
  const std::string mode = argc == 3 ? argv[1] : "";
  if (mode == "skiff") return Skiff(argv[2]);
  if (mode == "direct") return Direct(argv[2]);
  std::fprintf(stderr, "usage: bench_sprites skiff STREAMING_ASSETS | direct ASSETS\n");
  return 2;
}
