#pragma once
// The seam between the engine and the operating system: the window, the
// display, and the events polled at the start of every frame. It sits below
// engine/core and needs nothing but the standard library. The engine owns
// one platform, made once at start from EngineOptions::platform.
#include <chrono>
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
  KeyDown,  // key (a PlatformKey code); held keys do not repeat
  KeyUp,
  Text,    // text (UTF-8), as typed
  Scroll,  // scrollX, scrollY: wheel steps (up and right positive) at x, y
};

// PlatformEvent::key codes: a printable key is its lower-case ASCII code,
// the others are named here. The Android back key arrives as ESCAPE, so
// one key means "back" everywhere.
namespace PlatformKey {
constexpr int BACKSPACE = 8, TAB = 9, RETURN = 13, ESCAPE = 27, SPACE = 32, DELETE = 127;
constexpr int UP = 273, DOWN = 274, RIGHT = 275, LEFT = 276, INSERT = 277, HOME = 278, END = 279, PAGE_UP = 280,
              PAGE_DOWN = 281;
constexpr int F1 = 282;  // F1 to F12 follow on
constexpr int RIGHT_SHIFT = 303, LEFT_SHIFT = 304, RIGHT_CTRL = 305, LEFT_CTRL = 306, RIGHT_ALT = 307, LEFT_ALT = 308;
}  // namespace PlatformKey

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
  float scrollX = 0;
  float scrollY = 0;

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
  // The rate a target of -1 stands for.
  virtual int defaultFrameRate() const { return 60; }
  // For hosts that run in real time, once before each frame: sleeps until
  // the frame is due at the target rate (10 a second while paused, so a
  // hidden application idles) and returns the seconds since the last call
  // (0 the first time). A host that fell behind by more than a frame goes
  // on at once instead of hurrying to catch up.
  float PaceFrame();
  // What PaceFrame's wait does instead of sleeping: the engine serves the
  // work that must not wait for the next frame (transfers) in it.
  using Waiter = std::function<void(std::chrono::steady_clock::time_point until)>;
  void SetWaiter(Waiter waiter) { mWaiter = std::move(waiter); }
  // Seconds before the screen dims, or a SleepTimeout value.
  int sleepTimeout() const { return mSleepTimeout; }
  virtual void setSleepTimeout(int timeout) { mSleepTimeout = timeout; }
  // The system clipboard's text; a device without one keeps it in memory.
  virtual void SetClipboardText(const std::string& text) { mClipboard = text; }
  virtual std::string clipboardText() const { return mClipboard; }
  // Text entry for a focused input field: the soft keyboard where there is
  // one, and the device's text events.
  virtual void StartTextInput() { mTextInput = true; }
  virtual void StopTextInput() { mTextInput = false; }
  bool textInputActive() const { return mTextInput; }

 protected:
  // Appends the events the device reported since the last call.
  virtual void PollDevice(std::vector<PlatformEvent>& out) = 0;

 private:
  using PaceClock = std::chrono::steady_clock;
  bool mPacing = false;
  PaceClock::time_point mLastFrame;
  PaceClock::time_point mNextFrame;
  Waiter mWaiter;
  std::vector<PlatformEvent> mPosted;
  bool mPaused = false;
  int mTargetFrameRate = -1;
  int mSleepTimeout = static_cast<int>(SleepTimeout::SystemSetting);
  std::string mClipboard;
  bool mTextInput = false;
};

// Makes the platform an engine runs on; an empty factory means the null one.
using PlatformFactory = std::function<std::unique_ptr<Platform>()>;

}  // namespace skiff
