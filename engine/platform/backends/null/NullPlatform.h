#pragma once
#include <vector>

#include "engine/platform/Platform.h"

namespace skiff {

// No window and no device: the display is what the start options say, and
// the device's events are the ones tests and tools inject. Injected events
// come out at the next poll, before the application's own.
class NullPlatform final : public Platform {
 public:
  static std::unique_ptr<Platform> Create() { return std::make_unique<NullPlatform>(); }

  std::string name() const override { return "null"; }
  bool CreateWindow(const WindowSettings& settings) override;
  void SetWindowSize(int width, int height) override;
  void SetWindowTitle(const std::string& title) override { mTitle = title; }
  std::string windowTitle() const override { return mTitle; }
  DisplayInfo display() const override { return mDisplay; }
  void Quit() override { mQuitCalled = true; }

  // As if the system paused or resumed the application.
  void PostPause(bool paused) { Inject(PlatformEvent::Pause(paused)); }
  // As if the user closed the window.
  void PostQuit() { Inject(PlatformEvent::Quit()); }
  // As if the window was resized or the device turned: the display has the
  // new size from the next poll on. A dpi of 0 keeps the current one.
  void Resize(int width, int height, float dpi = 0);
  // Any other device event (pointers, keys, text).
  void Inject(PlatformEvent event) { mInjected.push_back(std::move(event)); }

  bool windowCreated() const { return mWindowCreated; }
  // Whether the application told the platform it quits.
  bool quitCalled() const { return mQuitCalled; }

 protected:
  void PollDevice(std::vector<PlatformEvent>& out) override;

 private:
  std::vector<PlatformEvent> mInjected;
  DisplayInfo mDisplay;
  std::string mTitle;
  bool mWindowCreated = false;
  bool mQuitCalled = false;
};

}  // namespace skiff
