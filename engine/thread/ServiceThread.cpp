/*
 * Stops a service by cancelling its token, then waking its body, then joining its thread.
 */
#include "engine/thread/ServiceThread.h"

#include <cassert>

namespace skiff {

ServiceThread& ServiceThread::operator=(ServiceThread&& other) noexcept {
  if (this != &other) {
    Stop();
    mState = std::move(other.mState);
  }
  return *this;
}

void ServiceThread::Stop() {
  if (mState) Stop(*mState);
}

void ServiceThread::Stop(State& state) {
  if (state.stopped) return;
  // Set first: the handle and the queue share this state, and the second stop returns early.
  state.stopped = true;
  state.token.Cancel();
  if (state.wake) state.wake();
  assert(state.thread.get_id() != std::this_thread::get_id() && "a service cannot stop itself");
  if (state.thread.joinable()) state.thread.join();
}

}  // namespace skiff
