#pragma once
// The main thread's mailbox: any thread posts completions (move-only
// callables carrying plain values); the main thread runs them when it drains
// the box, once per frame in the platform-events phase. Items run in the
// order they were posted: per producer its own order, across producers the
// order in which their posts took the box's lock.
#include <cstddef>
#include <mutex>
#include <vector>

#include "engine/thread/Work.h"

namespace skiff {

class Mailbox {
 public:
  // Any thread. Once the box is closed the item is dropped (destroyed on the
  // posting thread, outside the box's lock).
  void Post(detail::WorkPtr item);
  template <class F>
  void Post(F fn) {
    Post(detail::MakeWork(std::move(fn)));
  }
  // Main thread: runs the items posted before the call, in order, and returns
  // how many ran. Items posted meanwhile wait for the next drain. An item that
  // throws is logged ("Completion failed: <message>"); the rest still run.
  size_t Drain();
  // Drops what waits and every later post; for teardown.
  void Close();
  size_t pending() const;

 private:
  mutable std::mutex mLock;
  std::vector<detail::WorkPtr> mItems;
  bool mClosed = false;
};

}  // namespace skiff
