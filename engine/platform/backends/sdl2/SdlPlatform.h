#pragma once
#include <string>

#include "engine/platform/Platform.h"

struct SDL_Window;

namespace skiff {

// A resizable SDL window and its events: the mouse is pointer -1, each
// finger its own pointer; positions in window pixels from the bottom-left.
// Minimising the window (or Android sending the activity to the
// background) pauses the application, restoring it resumes.
class SdlPlatform final : public Platform {
 public:
  static std::unique_ptr<Platform> Create() { return std::make_unique<SdlPlatform>(); }
  ~SdlPlatform() override;

  std::string name() const override { return "sdl2"; }
  // False when SDL finds no display (the reason in lastError()).
  bool CreateWindow(const WindowSettings& settings) override;
  void SetWindowSize(int width, int height) override;
  void SetWindowTitle(const std::string& title) override;
  std::string windowTitle() const override { return mTitle; }
  DisplayInfo display() const override { return mDisplay; }
  void Quit() override {}
  void setSleepTimeout(int timeout) override;
  void StartTextInput() override;
  void StopTextInput() override;
  // The display's refresh rate, or 60 when it does not say.
  int defaultFrameRate() const override;
  // SDL's clipboard once the video is up; before, the memory one.
  void SetClipboardText(const std::string& text) override;
  std::string clipboardText() const override;

  SDL_Window* window() const { return mWindow; }
  const std::string& lastError() const { return mError; }

 protected:
  void PollDevice(std::vector<PlatformEvent>& out) override;

 private:
  // Window points to pixels from the bottom-left.
  void ToPixels(float wx, float wy, float& x, float& y) const;
  void ReadDisplay();

  SDL_Window* mWindow = nullptr;
  bool mVideo = false;
  bool mMinimized = false;
  std::string mTitle;
  std::string mError;
  DisplayInfo mDisplay;
  float mFallbackDpi = 0;
};

}  // namespace skiff
