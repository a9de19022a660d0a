#pragma once
#include <string>

#include "engine/core/TypeRegistry.h"
#include "engine/platform/Platform.h"

namespace skiff {

// The running application: its folders, identity and life cycle. The
// folders and identifier come from the start options; the rest from the
// engine's platform.
class Application {
  SKIFF_STATIC_CLASS(Application)

 public:
  // Writable, private, kept across runs.
  static std::string persistentDataPath();
  // Read-only files shipped with the application; may be a URL ("://").
  static std::string streamingAssetsPath();
  static std::string dataPath();
  // The package identifier.
  static std::string identifier();
  static std::string platform() { return "desktop"; }
  static int targetFrameRate();
  static void setTargetFrameRate(int fps);
  static bool isPaused();
  // Pause or resume: behaviours get OnPause at the next frame's start.
  static void Pause(bool paused);
  // Behaviours get OnQuit; the frame loop ends after this frame.
  static void Quit();
};

// The display as the platform reports it.
class Screen {
  SKIFF_STATIC_CLASS(Screen)

 public:
  static int width();
  static int height();
  static float dpi();
  static void SetResolution(int width, int height);
  static int sleepTimeout();
  static void setSleepTimeout(int t);
};

}  // namespace skiff
