#pragma once
// The seam between the engine and the operating system: the window, the
// display, and the events polled at the start of every frame. It sits below
// engine/core and needs nothing but the standard library. The engine owns
// one platform, made once at start from EngineOptions::platform.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace skiff {

// Screen sleep settings besides a number of seconds.
enum class SleepTimeout { NeverSleep = -1, SystemSetting = -2 };

enum class PlatformEventType {
  Pause,           // the application goes to the background
  Resume,          // and comes back
  Quit,            // the user or the system closes the application
  DisplayChanged,  // width, height, dpi hold the new display
  // Input, passed on untouched to the hooks of the platform-events phase.
  PointerDown,  // x, y, pointerId, button
  PointerMove,
  PointerUp,
  KeyDown,  // key
  KeyUp,
  Text,  // text (UTF-8)
};

struct PlatformEvent {
  PlatformEventType type = PlatformEventType::Pause;
  // Display changes.
  int width = 0;
  int height = 0;
  float dpi = 0;
  // Pointers: screen pixels, origin bottom-left. A touch is a pointer
  // with its finger's id; the mouse is pointer -1.
  float x = 0;
  float y = 0;
  int pointerId = -1;
  int button = 0;
  bool touch = false;
  int key = 0;
  std::string text;

  static PlatformEvent Pause(bool paused) { return {paused ? PlatformEventType::Pause : PlatformEventType::Resume}; }
  static PlatformEvent Quit() { return {PlatformEventType::Quit}; }
  static PlatformEvent Display(int width, int height, float dpi) {
    PlatformEvent e{PlatformEventType::DisplayChanged};
    e.width = width;
    e.height = height;
    e.dpi = dpi;
    return e;
  }
};

struct DisplayInfo {
  int width = 0;  // pixels
  int height = 0;
  float dpi = 0;
};

struct WindowSettings {
  std::string title;
  int width = 0;  // pixels; a fullscreen device may ignore the size
  int height = 0;
  float dpi = 0;  // what to report where the device cannot tell
};

class Platform {
 public:
  virtual ~Platform() = default;

  // "null", "sdl2".
  virtual std::string name() const = 0;
  // Opens the window (once, before the first frame); false when there is
  // no display to open it on.
  virtual bool CreateWindow(const WindowSettings& settings) = 0;
  // The window's size as the application asks for it; the display reports
  // it at once and a DisplayChanged event follows.
  virtual void SetWindowSize(int width, int height) = 0;
  virtual void SetWindowTitle(const std::string& title) = 0;
  virtual std::string windowTitle() const = 0;
  virtual DisplayInfo display() const = 0;
  // The application decided to leave after this frame; the backend may
  // start closing but keeps its resources until it is destroyed.
  virtual void Quit() = 0;

  // This frame's events, appended to `out`, oldest first: the device's,
  // then those posted since the last poll. Tracks the pause state.
  void PollEvents(std::vector<PlatformEvent>& out);
  // Queues an event of the application's own (a pause it asks for) for
  // the next poll. Main thread only.
  void Post(PlatformEvent event);

  // The last pause or resume posted or polled.
  bool paused() const { return mPaused; }
  // Frames per second asked for; -1: the device's default.
  int targetFrameRate() const { return mTargetFrameRate; }
  void setTargetFrameRate(int fps) { mTargetFrameRate = fps; }
  // Seconds before the screen dims, or a SleepTimeout value.
  int sleepTimeout() const { return mSleepTimeout; }
  virtual void setSleepTimeout(int timeout) { mSleepTimeout = timeout; }

 protected:
  // Appends the events the device reported since the last call.
  virtual void PollDevice(std::vector<PlatformEvent>& out) = 0;

 private:
  std::vector<PlatformEvent> mPosted;
  bool mPaused = false;
  int mTargetFrameRate = -1;
  int mSleepTimeout = static_cast<int>(SleepTimeout::SystemSetting);
};

// Makes the platform an engine runs on; an empty factory means the null one.
using PlatformFactory = std::function<std::unique_ptr<Platform>()>;

}  // namespace skiff
