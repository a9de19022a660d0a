#pragma once
#include <cstdint>
#include <functional>

#include "engine/tween/Ease.h"

namespace skiff {

// Names a tween by id. The scheduler owns the tween; once it finished or was
// killed the handle reads inactive and its calls do nothing, so a handle
// kept anywhere never dangles. Setters chain:
//   Tweens::Fade(group, 0, 0.5f).SetDelay(2).SetEase(Ease::InQuad).OnComplete(done);
class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(uint64_t id) : mId(id) {}

  uint64_t id() const { return mId; }
  // Still scheduled: waiting out its delay or running.
  bool IsActive() const;
  // Past its delay.
  bool IsPlaying() const;

  // Seconds of game time before it starts; only before it started.
  TweenHandle& SetDelay(float seconds);
  TweenHandle& SetEase(Ease ease);
  TweenHandle& OnComplete(std::function<void()> fn);
  // Stops it; with `complete` it jumps to the end and calls OnComplete.
  void Kill(bool complete = false);

 private:
  uint64_t mId = 0;
};

}  // namespace skiff
