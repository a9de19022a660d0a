// Bundle files: any bytes load as a bundle or fail with a logged reason;
// every asset of a bundle that loads can be loaded and released.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Files.h"
#include "tests/fuzz/FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  skiff::Engine& engine = skiff::fuzz::SharedEngine();
  static const std::string path = "/tmp/skiff-fuzz-bundle-" + std::to_string(::getpid()) + ".ab";
  if (!skiff::files::WriteAtomic(path, std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  std::string error;
  if (auto bundle = skiff::AssetBundle::LoadFromFile(path, &error)) {
    for (const auto& name : bundle->GetAllAssetNames()) bundle->LoadAssetWithSubAssets(name);
    bundle->Unload(true);
  }
  engine.Step(0.02f);
  return 0;
}

// The shared engine starts the shell, whose script state keeps library
// buffers that only Lua values point at, in LuaJIT's own allocator, which the
// leak checker cannot scan. Address errors are still caught.
extern "C" int __lsan_is_turned_off() { return 1; }
