/*
 * Queues work under a lock but runs and destroys it outside, so an item may post to the box again.
 */
#include "engine/thread/Mailbox.h"

#include <exception>
#include <string>

#include "engine/core/Console.h"

namespace skiff {

void Mailbox::Post(detail::WorkPtr item) {
  {
    std::lock_guard guard(mLock);
    if (!mClosed) {
      mItems.push_back(std::move(item));
      return;
    }
  }
  item.reset();  // closed: dropped here, not under the lock
}

size_t Mailbox::Drain() {
  std::vector<detail::WorkPtr> batch;
  {
    std::lock_guard guard(mLock);
    batch.swap(mItems);
  }
  for (auto& item : batch) {
    try {
      item->Run();
    } catch (const std::exception& e) {
      Console::Error(std::string("Completion failed: ") + e.what());
    } catch (...) {
      Console::Error("Completion failed: unknown exception");
    }
    item.reset();
  }
  // Items that threw count too: reset() nulls a slot without shrinking the batch.
  return batch.size();
}

void Mailbox::Close() {
  // Declared before the locked block so items die after unlocking; a destructor that posts would
  // otherwise deadlock.
  std::vector<detail::WorkPtr> dropped;
  {
    std::lock_guard guard(mLock);
    mClosed = true;
    dropped.swap(mItems);
  }
}

size_t Mailbox::pending() const {
  std::lock_guard guard(mLock);
  return mItems.size();
}

}  // namespace skiff
