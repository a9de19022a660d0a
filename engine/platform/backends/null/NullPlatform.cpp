#include "engine/platform/backends/null/NullPlatform.h"

#include <utility>

namespace skiff {

bool NullPlatform::CreateWindow(const WindowSettings& settings) {
  mTitle = settings.title;
  mDisplay = {settings.width, settings.height, settings.dpi};
  mWindowCreated = true;
  return true;
}

void NullPlatform::SetWindowSize(int width, int height) {
  mDisplay.width = width;
  mDisplay.height = height;
  // A device event like the one a real window sends, so that it stays in
  // order with injected resizes.
  Inject(PlatformEvent::Display(width, height, 0));
}

void NullPlatform::Resize(int width, int height, float dpi) { Inject(PlatformEvent::Display(width, height, dpi)); }

void NullPlatform::PollDevice(std::vector<PlatformEvent>& out) {
  for (auto& e : mInjected) {
    if (e.type == PlatformEventType::DisplayChanged) {
      mDisplay.width = e.width;
      mDisplay.height = e.height;
      if (e.dpi > 0) mDisplay.dpi = e.dpi;
      e.dpi = mDisplay.dpi;
    }
    out.push_back(std::move(e));
  }
  mInjected.clear();
}

}  // namespace skiff
