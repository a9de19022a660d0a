#include "engine/platform/Platform.h"

#include <utility>

namespace skiff {

void Platform::PollEvents(std::vector<PlatformEvent>& out) {
  const size_t first = out.size();
  PollDevice(out);
  for (auto& e : mPosted) out.push_back(std::move(e));
  mPosted.clear();
  // The state follows the events in the order they are delivered.
  for (size_t i = first; i < out.size(); ++i)
    if (out[i].type == PlatformEventType::Pause || out[i].type == PlatformEventType::Resume)
      mPaused = out[i].type == PlatformEventType::Pause;
}

void Platform::Post(PlatformEvent event) {
  // Known at once, so that a second request of the same state is seen as one.
  if (event.type == PlatformEventType::Pause || event.type == PlatformEventType::Resume)
    mPaused = event.type == PlatformEventType::Pause;
  mPosted.push_back(std::move(event));
}

}  // namespace skiff
