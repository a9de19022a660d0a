// skiff: runs a game.
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "apps/skiff/Replay.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/backends/sdl2/SdlAudioBackend.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/platform/backends/null/NullPlatform.h"
#include "engine/platform/backends/sdl2/SdlPlatform.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/backends/sdl2/SdlRenderBackend.h"
#include "engine/thread/WorkQueue.h"
#include "shell/app/ShellTypes.h"
#include "shell/core/AppConst.h"

namespace {

// The exit status of a run whose --until text never came.
constexpr int UNTIL_NOT_SEEN = 3;

// Draws into the window when there is one, else into memory when a
// screenshot is wanted; null keeps the recording null backend.
std::unique_ptr<skiff::SdlRenderBackend> MakeRenderBackend(skiff::Engine& engine, bool screenshot) {
  // Filled by the factory that fails. Only the window case reports it; when Offscreen fails the
  // result is null without a message here, and main then says that nothing could draw.
  std::string error;
  std::unique_ptr<skiff::SdlRenderBackend> backend;
  // Asks the engine which platform it really runs on instead of reading the --headless flag,
  // because a run without a display also ends up headless and must then take the offscreen path.
  if (auto* sdl = dynamic_cast<skiff::SdlPlatform*>(&engine.platform())) {
    backend = skiff::SdlRenderBackend::ForWindow(sdl->window(), false, true, &error);
    if (!backend) skiff::Console::Warning("No renderer for the window (" + error + "); drawing nothing");
  } else if (screenshot) {
    backend = skiff::SdlRenderBackend::Offscreen(&error);
  }
  // Frames are kept only when --screenshot was given, since lastFrameImage() at the end of main is
  // their one reader here.
  if (backend && screenshot) backend->setKeepFrames(true);
  return backend;
}

}  // namespace

// Exit status: 0 after a normal run, 1 when the data folder or the screenshot could not be
// written, 2 for a bad replay file, UNTIL_NOT_SEEN when the awaited text never came. A bad command
// line returns the parser's own code.
int main(int argc, char** argv) {
  CLI::App cli{"Skiff: runs a game"};
  std::string streaming = "StreamingAssets", persistent = "PersistentData", data = ".";
  std::string identifier = "com.skiff.demo", until, screenshot, replayFile;
  bool headless = false, noSplash = false;
  int64_t frames = 0;
  double fixedDt = 0;
  int width = 720, height = 1280;
  cli.add_option("--streaming-assets", streaming, "Folder of the shipped files")->capture_default_str();
  cli.add_option("--persistent-data", persistent, "Writable folder kept across runs")->capture_default_str();
  cli.add_option("--data-path", data, "Application data folder")->capture_default_str();
  cli.add_option("--identifier", identifier, "Package identifier")->capture_default_str();
  cli.add_flag("--headless", headless, "Run without a window");
  cli.add_option("--frames", frames, "Stop after this many frames (0: no limit)")
      ->check(CLI::Validator(
          [](std::string& v) -> std::string {
            // An int64_t holds any number of 18 digits (its maximum has 19), so the length limit
            // rules out overflow. Accepting digits only also refuses "-5", "+5" and "1.5". An
            // empty result tells CLI11 that the value is valid.
            const bool digits = !v.empty() && v.size() <= 18 && v.find_first_not_of("0123456789") == std::string::npos;
            return digits ? "" : "takes a whole number of frames, 0 or more, not \"" + v + "\"";
          },
          "N"))
      ->type_name("N");
  cli.add_option("--until", until, "Stop after the frame in which a log line containing TEXT was written")
      ->type_name("TEXT");
  cli.add_option("--fixed-dt", fixedDt, "Step every frame by this many seconds instead of real time, unpaced")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--width", width, "Screen width in pixels")->check(CLI::PositiveNumber)->capture_default_str();
  cli.add_option("--height", height, "Screen height in pixels")->check(CLI::PositiveNumber)->capture_default_str();
  cli.add_option("--screenshot", screenshot, "Write a PNG of the last frame here (headless too)")->type_name("PATH");
  cli.add_option("--replay", replayFile, "Inject the input of this file, by frame")->type_name("FILE");
  cli.add_flag("--no-splash", noSplash, "Skip the splash view (for development runs)");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // CallForHelp derives from ParseError, so it has to be caught first; otherwise --help would be
    // printed as an error.
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    // One line: what was wrong.
    std::fprintf(stderr, "skiff: %s\n", e.what());
    return e.get_exit_code();
  }

  skiff::app::Replay replay;
  if (!replayFile.empty()) {
    std::string error;
    // Loaded before the engine exists, so a bad file ends the run before any window opens.
    if (!replay.Load(replayFile, &error)) {
      std::fprintf(stderr, "skiff: --replay %s: %s\n", replayFile.c_str(), error.c_str());
      return 2;
    }
  }

  std::error_code ec;
  // A folder that already exists is no error: ec stays clear and the run goes on.
  std::filesystem::create_directories(persistent, ec);
  if (ec) {
    std::fprintf(stderr, "skiff: cannot create the persistent data folder %s: %s\n", persistent.c_str(),
                 ec.message().c_str());
    return 1;
  }

  // Atomic because the log subscriber sets it and the frame loop reads it, which stays well
  // defined even if a line is logged on another thread.
  std::atomic<bool> seen{false};
  // The replay section whose marker is looked for, and whether it came.
  std::atomic<size_t> nextSection{1};
  std::atomic<bool> marked{false};
  // Subscribed before the engine is built, so text logged during start-up counts for --until too.
  // The locals captured by reference are declared before the engine and therefore outlive it,
  // including its teardown.
  skiff::Console::Subscribe([&](skiff::LogLevel, const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    // Flushed line by line, so a program reading the pipe sees each line at once.
    std::fflush(stdout);
    if (!until.empty() && line.find(until) != std::string::npos) seen = true;
    // Read once, so that the bounds check and marker() use the same index. Section 0 needs no
    // marker, which is why the search starts at 1; after the last section the index equals
    // sections() and the search ends.
    const size_t next = nextSection;
    if (next < replay.sections() && line.find(replay.marker(next)) != std::string::npos) marked = true;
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
  // The backends are chosen once, here. Without a display the engine says
  // so and goes on headless.
  options.platform = headless ? skiff::PlatformFactory(skiff::NullPlatform::Create) : skiff::SdlPlatform::Create;
  skiff::Engine engine(options);
  // Needs the constructed engine, to see its platform, and comes before Start() so that the first
  // frame already has its backend.
  auto backend = MakeRenderBackend(engine, !screenshot.empty());
  // Taken before the move below empties the pointer. The render system owns the backend from then
  // on; this one only borrows it for the screenshot.
  skiff::SdlRenderBackend* drawing = backend.get();
  if (backend) engine.System<skiff::RenderSystem>().SetBackend(std::move(backend));
  // Sound with a window; headless runs keep the null device, in game time.
  std::string noSound;
  if (auto* sdl = dynamic_cast<skiff::SdlPlatform*>(&engine.platform()); sdl && sdl->window()) {
    if (auto audio = skiff::SdlAudioBackend::Open(engine.System<skiff::WorkQueue>(), &noSound))
      engine.System<skiff::AudioSystem>().SetBackend(std::move(audio));
    else
      std::fprintf(stderr, "skiff: no sound: %s\n", noSound.c_str());
  }
  engine.Start();

  skiff::Platform& platform = engine.platform();
  int64_t frame = 0;
  std::vector<int64_t> sectionStart{0};  // the frame each begun section counts from
  while (frames == 0 || frame < frames) {
    // Real-time runs are paced by the platform; fixed steps run flat out.
    const float dt = fixedDt > 0 ? static_cast<float>(fixedDt) : platform.PaceFrame();
    ++frame;
    // Frames count from 1 within a section. If a marker is logged in frame 40, sectionStart gets
    // 40 and frame 41 asks for that section's frame 1. Earlier sections are still asked, as their
    // later events may be due. Posting comes before Step so that this frame handles the input.
    for (size_t s = 0; s < sectionStart.size(); ++s)
      for (const skiff::PlatformEvent& e : replay.EventsAt(s, frame - sectionStart[s])) platform.Post(e);
    engine.Step(dt);
    // Reads and clears the flag in one go. Sections therefore begin between frames, at most one
    // per frame, even if the marker was logged several times.
    if (marked.exchange(false)) {
      sectionStart.push_back(frame);
      ++nextSection;
    }
    // Tested after the step, so the frame that logged the text is complete, is counted and is the
    // one in the screenshot.
    if (seen || engine.quitRequested()) break;
  }

  int status = 0;
  if (!screenshot.empty()) {
    if (!drawing) std::fprintf(stderr, "skiff: --screenshot: nothing could draw the frames\n");
    if (!drawing || !drawing->lastFrameImage().WritePng(screenshot)) status = 1;
  }
  // Comes after the screenshot, so a missing text replaces status 1 with 3 when both went wrong.
  if (!until.empty() && !seen) {
    std::fprintf(stderr, "skiff: \"%s\" was not logged in %lld frames\n", until.c_str(), static_cast<long long>(frame));
    status = UNTIL_NOT_SEEN;
  }
  return status;
}
