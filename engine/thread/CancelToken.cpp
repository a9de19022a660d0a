/*
 * Cancelling sets one flag and checking walks up the parents, so cancellation reaches descendants,
 * never ancestors.
 */
#include "engine/thread/CancelToken.h"

namespace skiff {

CancelToken::CancelToken() : mState(std::make_shared<State>()) {}

CancelToken CancelToken::Child() const {
  CancelToken child;
  // Shared ownership keeps the parent's flag readable after its token is gone.
  child.mState->parent = mState;
  return child;
}

void CancelToken::Cancel() const { mState->flag.store(true, std::memory_order_release); }

bool CancelToken::cancelled() const {
  for (const State* s = mState.get(); s; s = s->parent.get())
    if (s->flag.load(std::memory_order_acquire)) return true;
  return false;
}

}  // namespace skiff
