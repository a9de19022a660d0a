#pragma once
// Values of one kind sent from any thread to a receiver on the main thread,
// through the mailbox: delivered in the order they were sent. Close() (main
// thread) drops what was not delivered and everything sent later, so a
// receiver that captures its owner is never called after the owner closed it.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "engine/thread/Mailbox.h"

namespace skiff {

template <class T>
class Channel {
 public:
  // A channel that drops everything.
  Channel() = default;
  Channel(std::shared_ptr<Mailbox> mailbox, std::function<void(T)> receive)
      : mState(std::make_shared<State>(std::move(mailbox), std::move(receive))) {}

  // Any thread.
  void Send(T value) const {
    if (!mState) return;
    {
      std::lock_guard guard(mState->lock);
      if (mState->closed) return;
      mState->values.push_back(std::move(value));
    }
    // One delivery per value; each takes the oldest, so the order holds
    // whichever sender's post reaches the box first.
    mState->mailbox->Post([state = mState] { state->DeliverOne(); });
  }
  // Main thread: delivers now what was sent so far (for an owner that is
  // about to close the channel).
  void Flush() const {
    if (!mState) return;
    size_t n;
    {
      std::lock_guard guard(mState->lock);
      n = mState->values.size();
    }
    while (n-- > 0 && mState->DeliverOne()) {
    }
  }
  // Main thread.
  void Close() const {
    if (!mState) return;
    std::deque<T> dropped;
    {
      std::lock_guard guard(mState->lock);
      mState->closed = true;
      dropped.swap(mState->values);
    }
    mState->receive = nullptr;
  }

 private:
  struct State {
    State(std::shared_ptr<Mailbox> m, std::function<void(T)> r)
        : mailbox(std::move(m)), receive(std::make_shared<std::function<void(T)>>(std::move(r))) {}
    // Main thread.
    bool DeliverOne() {
      std::optional<T> value;
      {
        std::lock_guard guard(lock);
        if (closed || values.empty()) return false;
        value.emplace(std::move(values.front()));
        values.pop_front();
      }
      // Held while it runs: the receiver may close the channel.
      if (auto fn = receive) (*fn)(std::move(*value));
      return true;
    }
    std::mutex lock;
    std::deque<T> values;
    bool closed = false;
    std::shared_ptr<Mailbox> mailbox;
    std::shared_ptr<std::function<void(T)>> receive;  // touched on the main thread only
  };
  std::shared_ptr<State> mState;
};

}  // namespace skiff
