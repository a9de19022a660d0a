#pragma once
// The engine's running tweens.
//
// Timing: tweens advance once a frame, right after Update, by the frame's
// scaled delta time. A tween first waits out its delay; in the frame the
// delay ends it reads its start value from the target (not when it was
// made, so tweens queued one after another on the same value chain), and
// the rest of that frame's time already counts towards its run. The frame
// whose time reaches the duration sets the end value exactly, then calls the
// completion callback. A tween whose target object is gone is dropped
// without a callback.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/OwnerRef.h"
#include "engine/tween/Ease.h"

namespace skiff {

class TweenScheduler : public EngineSystem {
 public:
  // A tweened value has up to four float components.
  using Getter = std::function<Vector4()>;
  using Setter = std::function<void(const Vector4&)>;

  explicit TweenScheduler(Engine& engine);

  // `target` (may be null) bounds the tween's life; `components` of the
  // values are interpolated.
  uint64_t Add(Object* target, int components, Getter get, Setter set, Vector4 to, float duration);

  bool Alive(uint64_t id) const;
  bool Started(uint64_t id) const;
  void SetDelay(uint64_t id, float seconds);
  void SetEase(uint64_t id, Ease ease);
  void SetOnComplete(uint64_t id, std::function<void()> fn);
  // Stops a tween; with `complete` it jumps to its end value and calls its
  // completion callback first.
  void Kill(uint64_t id, bool complete = false);
  // Kills every tween of `target`; the number killed.
  int KillAll(Object* target, bool complete = false);
  size_t Count() const;

 private:
  struct Tween {
    uint64_t id = 0;
    OwnerRef target;  // none: lives until done or killed
    int components = 1;
    Getter get;
    Setter set;
    Vector4 from, to;
    double duration = 0;
    double delayLeft = 0;
    double elapsed = 0;
    Ease ease = Ease::Linear;
    bool started = false;
    bool dead = false;
    std::function<void()> onComplete;
  };
  Tween* Find(uint64_t id);
  const Tween* Find(uint64_t id) const;
  bool TargetAlive(const Tween& t) const;
  void Begin(Tween& t);
  void Finish(Tween& t);
  void Tick(double dt);
  void Sweep();

  std::vector<std::unique_ptr<Tween>> mTweens;
  uint64_t mNextId = 1;
  int mBusy = 0;  // ticks and kills in progress
};

}  // namespace skiff
