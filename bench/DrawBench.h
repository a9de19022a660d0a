#pragma once
// What the whole-process drawing benchmarks (bench_draw, bench_level) share:
// the engine on the null backend or in an SDL window with SDL's software
// renderer (vsync off), and the process CPU time per frame, printed as
// "cpu_ms_per_frame X" for bench/run.sh.
#include <time.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/platform/backends/sdl2/SdlPlatform.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/backends/sdl2/SdlRenderBackend.h"

namespace skiff::bench {

// "null" or "software" and the frame count from the command line; false
// (usage printed) when they are not.
inline bool ReadArgs(int argc, char** argv, const char* program, std::string& mode, int& frames) {
  mode = argc > 1 ? argv[1] : "";
  frames = argc > 2 ? std::atoi(argv[2]) : 300;
  if ((mode == "null" || mode == "software") && frames > 0) return true;
  std::fprintf(stderr, "usage: %s null|software [FRAMES]\n", program);
  return false;
}

// A started engine of width x height drawing as `mode` says; null, with the
// reason printed, when a software window cannot be opened.
inline std::unique_ptr<Engine> StartEngine(const std::string& mode, const char* program, int width, int height) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / (std::string("skiff-") + program);
  std::filesystem::create_directories(dir);
  EngineOptions options;
  options.persistentDataPath = options.streamingAssetsPath = options.dataPath = dir.string();
  options.screenWidth = width;
  options.screenHeight = height;
  if (mode == "software") options.platform = SdlPlatform::Create;
  auto engine = std::make_unique<Engine>(options);
  if (mode == "software") {
    auto* sdl = dynamic_cast<SdlPlatform*>(&engine->platform());
    auto backend = sdl ? SdlRenderBackend::ForWindow(sdl->window(), true, false) : nullptr;
    if (!backend) {
      std::fprintf(stderr, "%s: no window to draw in (is there a display?)\n", program);
      return nullptr;
    }
    engine->System<RenderSystem>().SetBackend(std::move(backend));
  }
  engine->Start();
  return engine;
}

inline double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Seconds of CPU per frame over `frames` frames after 30 warm-up frames.
inline double CpuPerFrame(Engine& engine, int frames) {
  for (int i = 0; i < 30; ++i) engine.Step(1.0f / 60);
  const double start = CpuSeconds();
  for (int i = 0; i < frames; ++i) engine.Step(1.0f / 60);
  return (CpuSeconds() - start) / frames;
}

}  // namespace skiff::bench
