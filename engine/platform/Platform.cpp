/*
 * Merges device events with posted ones and paces frames against a steady clock. The two meet in
 * the pause flag: posting or polling a pause or resume sets it, and pacing reads it to slow down.
 */
#include "engine/platform/Platform.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace skiff {

void Platform::PollEvents(std::vector<PlatformEvent>& out) {
  // Events already in the caller's vector were not polled here, so the pause scan below skips
  // them.
  const size_t first = out.size();
  PollDevice(out);
  for (auto& e : mPosted) out.push_back(std::move(e));
  mPosted.clear();
  // The state follows the events in the order they are delivered.
  for (size_t i = first; i < out.size(); ++i)
    if (out[i].type == PlatformEventType::Pause || out[i].type == PlatformEventType::Resume)
      mPaused = out[i].type == PlatformEventType::Pause;
}

float Platform::PaceFrame() {
  const PaceClock::time_point start = PaceClock::now();
  if (!mPacing) {
    mPacing = true;
    mLastFrame = mNextFrame = start;
    return 0;
  }
  int fps = mTargetFrameRate > 0 ? mTargetFrameRate : defaultFrameRate();
  if (mPaused) fps = fps > 0 ? std::min(fps, 10) : 10;
  if (fps > 0) {
    const auto period = std::chrono::nanoseconds(1'000'000'000LL / std::min(fps, 1000));
    mNextFrame += period;
    // At 60 fps the period is 16,666,666 ns; a start more than one period past the due time
    // restarts the schedule there, so lost frames are not made up.
    if (start > mNextFrame + period)
      mNextFrame = start;
    else if (start < mNextFrame)
      std::this_thread::sleep_until(mNextFrame);
  }
  const PaceClock::time_point now = PaceClock::now();
  const float dt = std::chrono::duration<float>(now - mLastFrame).count();
  mLastFrame = now;
  return dt;
}

void Platform::Post(PlatformEvent event) {
  // Known at once, so that a second request of the same state is seen as one.
  if (event.type == PlatformEventType::Pause || event.type == PlatformEventType::Resume)
    mPaused = event.type == PlatformEventType::Pause;
  mPosted.push_back(std::move(event));
}

}  // namespace skiff
