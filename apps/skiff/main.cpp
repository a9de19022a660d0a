// skiff: runs a game.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <CLI/CLI.hpp>

#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/platform/backends/null/NullPlatform.h"
#include "shell/core/AppConst.h"
#include "shell/app/ShellTypes.h"

int main(int argc, char** argv) {
  CLI::App cli{"Skiff: runs a game"};
  std::string streaming = "StreamingAssets", persistent = "PersistentData", data = ".";
  std::string identifier = "com.skiff.demo", until;
  bool headless = false, noSplash = false;
  long long frames = 0;
  double fixedDt = 0;
  int width = 720, height = 1280;
  cli.add_option("--streaming-assets", streaming, "Folder of the shipped files")->capture_default_str();
  cli.add_option("--persistent-data", persistent, "Writable folder kept across runs")->capture_default_str();
  cli.add_option("--data-path", data, "Application data folder")->capture_default_str();
  cli.add_option("--identifier", identifier, "Package identifier")->capture_default_str();
  cli.add_flag("--headless", headless, "Run without a window");
  cli.add_flag("--no-splash", noSplash, "Skip the splash screen (for development runs)");
  cli.add_option("--frames", frames, "Stop after this many frames (0: no limit)")->check(CLI::NonNegativeNumber);
  cli.add_option("--until", until, "Stop after the frame in which a log line containing TEXT was written");
  cli.add_option("--fixed-dt", fixedDt, "Step every frame by this many seconds instead of real time")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--width", width, "Screen width in pixels")->check(CLI::PositiveNumber)->capture_default_str();
  cli.add_option("--height", height, "Screen height in pixels")->check(CLI::PositiveNumber)->capture_default_str();
  CLI11_PARSE(cli, argc, argv);

  // The backends are chosen once, here; --headless runs on the null ones.
  skiff::PlatformFactory platform = skiff::NullPlatform::Create;
  if (!headless) std::fprintf(stderr, "skiff: this build has no window backend yet; running headless\n");

  std::error_code ec;
  std::filesystem::create_directories(persistent, ec);
  if (ec) {
    std::fprintf(stderr, "skiff: cannot create the persistent data folder %s: %s\n", persistent.c_str(),
                 ec.message().c_str());
    return 1;
  }

  std::atomic<bool> seen{false};
  skiff::Console::Subscribe([&](skiff::LogLevel, const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (!until.empty() && line.find(until) != std::string::npos) seen = true;
  });

  skiff::shell::RegisterShell();
  if (noSplash) skiff::shell::AppConst::IsShowSplash = false;
  skiff::EngineOptions options;
  options.streamingAssetsPath = streaming;
  options.persistentDataPath = persistent;
  options.dataPath = data;
  options.identifier = identifier;
  options.screenWidth = width;
  options.screenHeight = height;
  options.platform = platform;
  skiff::Engine engine(options);
  engine.Start();

  using clock = std::chrono::steady_clock;
  auto last = clock::now();
  for (long long frame = 0; frames == 0 || frame < frames; ++frame) {
    float dt;
    if (fixedDt > 0) {
      dt = static_cast<float>(fixedDt);
    } else {
      // Real time, paced to the target frame rate; transfers go on in the
      // time between frames.
      int fps = skiff::Application::targetFrameRate();
      if (fps > 0) engine.Idle(last + std::chrono::microseconds(1'000'000 / fps));
      auto now = clock::now();
      dt = std::chrono::duration<float>(now - last).count();
      last = now;
    }
    engine.Step(dt);
    if (seen || engine.quitRequested()) break;
  }
  return 0;
}
