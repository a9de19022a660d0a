/*
 * Owns the running tweens and moves their values forward. Tick waits out delays, has Begin read
 * start values, interpolates, and passes ended tweens to Finish; Kill uses the same Begin and
 * Finish when asked to complete. Callbacks run inside these steps and may add or kill tweens, so
 * ending one only marks it dead, and Sweep erases marked entries once mBusy is back to 0.
 */
#include "engine/tween/TweenScheduler.h"

#include <algorithm>

#include "engine/core/Guard.h"
#include "engine/core/Time.h"

namespace skiff {
namespace {
// Frame times are floats summed in doubles; this absorbs their rounding so
// that 30 frames of 1/60 s finish a 0.5 s tween.
constexpr double EPSILON = 1e-5;

template <class F>
void GuardTween(const char* what, F&& f) {
  Guard(std::forward<F>(f), [what](const char* message) {
    return message ? std::string("Exception in tween ") + what + ": " + message
                   : std::string("Unknown exception in tween ") + what;
  });
}

// `t` is not clamped, so overshooting curves carry through: from 0 to 10 at 1.1 gives 11.
Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}
}  // namespace

TweenScheduler::TweenScheduler(Engine& engine) {
  // Tweens advance first after Update; the other systems of the phase name
  // their place after this one.
  engine.AddHook(FramePhase::AfterUpdate, "Tweens", [this] { Tick(Time::deltaTime()); });
}

uint64_t TweenScheduler::Add(Object* target, int components, Getter get, Setter set, Vector4 to, float duration) {
  auto t = std::make_unique<Tween>();
  t->id = mNextId++;
  t->target = target;
  t->components = std::clamp(components, 1, 4);
  t->get = std::move(get);
  t->set = std::move(set);
  t->to = to;
  // A negative duration becomes 0, which ends the tween in the tick its delay runs out.
  t->duration = std::max(0.0f, duration);
  const uint64_t id = t->id;
  mTweens.push_back(std::move(t));
  return id;
}

TweenScheduler::Tween* TweenScheduler::Find(uint64_t id) {
  for (auto& t : mTweens)
    if (t->id == id && !t->dead) return t.get();
  return nullptr;
}

const TweenScheduler::Tween* TweenScheduler::Find(uint64_t id) const {
  return const_cast<TweenScheduler*>(this)->Find(id);
}

bool TweenScheduler::TargetAlive(const Tween& t) const { return t.target.alive(); }

bool TweenScheduler::Alive(uint64_t id) const {
  const Tween* t = Find(id);
  return t && TargetAlive(*t);
}

bool TweenScheduler::Started(uint64_t id) const {
  const Tween* t = Find(id);
  return t && t->started;
}

void TweenScheduler::SetDelay(uint64_t id, float seconds) {
  if (Tween* t = Find(id); t && !t->started) t->delayLeft = std::max(0.0f, seconds);
}

void TweenScheduler::SetEase(uint64_t id, Ease ease) {
  if (Tween* t = Find(id)) t->ease = ease;
}

void TweenScheduler::SetOnComplete(uint64_t id, std::function<void()> fn) {
  if (Tween* t = Find(id)) t->onComplete = std::move(fn);
}

void TweenScheduler::Begin(Tween& t) {
  t.started = true;
  GuardTween("getter", [&] { t.from = t.get(); });
}

void TweenScheduler::Finish(Tween& t) {
  // Marked dead before the callbacks run, so a Kill of the same id from inside them finds nothing
  // and cannot finish it twice.
  t.dead = true;
  GuardTween("setter", [&] { t.set(t.to); });
  if (auto fn = std::move(t.onComplete)) GuardTween("completion", fn);
}

void TweenScheduler::Kill(uint64_t id, bool complete) {
  Tween* t = Find(id);
  if (!t) return;
  // Holds off Sweep, so a nested Kill from a callback cannot free the tween still in use here.
  ++mBusy;
  if (complete && TargetAlive(*t)) {
    if (!t->started) Begin(*t);
    Finish(*t);
  }
  t->dead = true;
  --mBusy;
  Sweep();
}

int TweenScheduler::KillAll(Object* target, bool complete) {
  // Ids are gathered first because each Kill may erase entries and its callbacks may add some,
  // which would break a loop over mTweens.
  std::vector<uint64_t> ids;
  for (auto& t : mTweens)
    if (!t->dead && t->target.Is(target)) ids.push_back(t->id);
  for (uint64_t id : ids) Kill(id, complete);
  return static_cast<int>(ids.size());
}

size_t TweenScheduler::Count() const {
  size_t n = 0;
  for (auto& t : mTweens) n += !t->dead && TargetAlive(*t);
  return n;
}

void TweenScheduler::Tick(double dt) {
  ++mBusy;
  // Tweens added by callbacks wait for the next frame.
  const size_t n = mTweens.size();
  for (size_t i = 0; i < n; ++i) {
    // Callbacks may make the list reallocate, but each Tween lives in its own allocation, so this
    // reference holds.
    Tween& t = *mTweens[i];
    if (t.dead) continue;
    if (!TargetAlive(t)) {
      t.dead = true;
      continue;
    }
    double step = dt;
    if (!t.started) {
      t.delayLeft -= step;
      if (t.delayLeft > EPSILON) continue;
      // The time left after the delay counts as run time: a delay of 0.1 and a frame of 0.25 leave
      // a step of 0.15.
      step = std::max(0.0, -t.delayLeft);
      Begin(t);
      // The getter is the caller's code and may have killed the tween or destroyed its target.
      if (t.dead || !TargetAlive(t)) continue;
    }
    t.elapsed += step;
    if (t.elapsed + EPSILON >= t.duration) {
      Finish(t);
      continue;
    }
    // The end test above has already taken durations of 0, so this never divides by zero.
    const float k = EaseValue(t.ease, static_cast<float>(t.elapsed / t.duration));
    Vector4 v = Lerp(t.from, t.to, k);
    GuardTween("setter", [&] { t.set(v); });
  }
  --mBusy;
  Sweep();
}

void TweenScheduler::Sweep() {
  // Entries are only removed when no loop over them is running.
  if (mBusy) return;
  std::erase_if(mTweens, [](const std::unique_ptr<Tween>& t) { return t->dead; });
}

}  // namespace skiff
