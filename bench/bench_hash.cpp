// bench_hash CACHE_DIR MANIFEST: checks every cached file of a manifest the
// way the update does (digest of each file against the manifest) and prints
// how many are stale.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "shell/app/ShellTypes.h"
#include "shell/core/AppConst.h"
#include "shell/update/GameManager.h"

namespace fs = std::filesystem;
using skiff::shell::GameManager;
using skiff::shell::VersionManifest;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_hash CACHE_DIR MANIFEST\n");
    return 2;
  }
  // CACHE_DIR is <persistent>/cache/1.0: the engine's persistent folder is
  // two levels up.
  const fs::path cache = fs::absolute(argv[1]);
  const fs::path persistent = cache.parent_path().parent_path();
  skiff::Console::Subscribe(
      [](skiff::LogLevel, const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });

  skiff::shell::RegisterShell();
  skiff::shell::AppConst::AppVersion = cache.filename().string();
  skiff::EngineOptions options;
  options.persistentDataPath = persistent.string();
  options.streamingAssetsPath = persistent.string();
  skiff::Engine engine(options);
  if (fs::path(skiff::shell::AppConst::CachePath()) != cache / "") {
    std::fprintf(stderr, "bench_hash: CACHE_DIR must end in cache/<version>\n");
    return 2;
  }

  auto text = skiff::files::ReadAll(argv[2]);
  if (!text) {
    std::fprintf(stderr, "bench_hash: cannot read %s\n", argv[2]);
    return 1;
  }
  VersionManifest local, remote;
  GameManager::DecodeVersionFile(*text, remote);
  std::vector<std::string> stale;
  GameManager::CompareDataVersionFile(local, remote, stale);
  std::printf("%zu stale of %zu\n", stale.size(), remote.names.size());
  return 0;
}
