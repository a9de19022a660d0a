/*
 * Forwards a handle's calls to the engine's scheduler by id, looking the scheduler up on each
 * call. With id 0 or no engine, queries answer false and setters just return the handle, so chains
 * still work.
 */
#include "engine/tween/TweenHandle.h"

#include "engine/tween/TweenScheduler.h"

namespace skiff {
namespace {
TweenScheduler* Scheduler() {
  Engine* e = Engine::Instance();
  return e ? &e->System<TweenScheduler>() : nullptr;
}
}  // namespace

bool TweenHandle::IsActive() const {
  TweenScheduler* s = mId ? Scheduler() : nullptr;
  return s && s->Alive(mId);
}

bool TweenHandle::IsPlaying() const {
  TweenScheduler* s = mId ? Scheduler() : nullptr;
  // Started ignores the target, so Alive is needed to rule out a started tween whose target has
  // gone.
  return s && s->Alive(mId) && s->Started(mId);
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
  if (TweenScheduler* s = mId ? Scheduler() : nullptr) s->SetDelay(mId, seconds);
  return *this;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
  if (TweenScheduler* s = mId ? Scheduler() : nullptr) s->SetEase(mId, ease);
  return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
  if (TweenScheduler* s = mId ? Scheduler() : nullptr) s->SetOnComplete(mId, std::move(fn));
  return *this;
}

void TweenHandle::Kill(bool complete) {
  if (TweenScheduler* s = mId ? Scheduler() : nullptr) s->Kill(mId, complete);
}

}  // namespace skiff
