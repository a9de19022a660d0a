#include "engine/thread/WorkQueue.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <map>
#include <string>

#include "engine/core/Console.h"
#include "engine/core/Cpus.h"

namespace skiff {

namespace {
thread_local WorkQueue* tCurrent = nullptr;
}  // namespace

namespace detail {

bool Pool::Push(WorkPtr work) {
  {
    std::lock_guard guard(mLock);
    if (!mClosed) {
      mQueue.push_back(std::move(work));
      mWake.notify_one();
      return true;
    }
  }
  work.reset();  // refused: ends cancelled, outside the lock
  return false;
}

WorkPtr Pool::Take() {
  std::unique_lock guard(mLock);
  mWake.wait(guard, [this] { return mClosed || !mQueue.empty(); });
  if (mQueue.empty()) return nullptr;
  WorkPtr w = std::move(mQueue.front());
  mQueue.pop_front();
  return w;
}

std::deque<WorkPtr> Pool::Close() {
  std::deque<WorkPtr> queued;
  {
    std::lock_guard guard(mLock);
    mClosed = true;
    queued.swap(mQueue);
  }
  mWake.notify_all();
  return queued;
}

}  // namespace detail

WorkQueue::WorkQueue(Engine& engine) : WorkQueue(UsableCpus()) {
  engine.AddHook(FramePhase::PlatformEvents, "Mailbox", [this] { Drain(); });
}

WorkQueue::WorkQueue(unsigned workers) : mPool(std::make_shared<detail::Pool>(std::make_shared<Mailbox>())) {
  workers = std::max(workers, 1u);
  mThreads.reserve(workers);
  for (unsigned i = 0; i < workers; ++i) mThreads.emplace_back([this] { WorkerLoop(); });
}

WorkQueue::~WorkQueue() { Shutdown(); }

WorkQueue* WorkQueue::Current() { return tCurrent; }

void WorkQueue::WorkerLoop() {
  tCurrent = this;
  while (detail::WorkPtr w = mPool->Take()) {
    try {
      w->Run();
    } catch (const std::exception& e) {
      // Jobs catch their own failures; this is the pool's own work failing.
      mPool->mailbox()->Post([msg = std::string(e.what())] { Console::Error("Worker failed: " + msg); });
    }
    w.reset();  // what the work owned goes on this thread, before the next
  }
}

ServiceThread WorkQueue::StartService(std::function<void(const CancelToken&)> body, std::function<void()> wake) {
  if (mPool->stop().cancelled()) return {};
  std::erase_if(mServices, [](const auto& w) { return w.expired(); });
  auto state = std::make_shared<ServiceThread::State>();
  state->token = NewToken();
  state->wake = std::move(wake);
  state->thread = std::thread([box = mPool->mailbox(), token = state->token, body = std::move(body)] {
    try {
      body(token);
    } catch (const JobCancelled&) {
    } catch (const std::exception& e) {
      box->Post([msg = std::string(e.what())] { Console::Error("Service failed: " + msg); });
    } catch (...) {
      box->Post([] { Console::Error("Service failed: unknown error"); });
    }
  });
  mServices.push_back(state);
  return ServiceThread(std::move(state));
}

void WorkQueue::Shutdown() {
  // Services first: they may still post to the mailbox or wait on jobs.
  for (auto& weak : std::exchange(mServices, {}))
    if (auto state = weak.lock()) ServiceThread::Stop(*state);
  // Dropped outside any lock: their futures and completions end cancelled.
  mPool->Close().clear();
  mPool->stop().Cancel();
  for (auto& t : mThreads) {
    assert(t.get_id() != std::this_thread::get_id() && "a worker cannot shut its own queue down");
    if (t.joinable()) t.join();
  }
  mPool->mailbox()->Close();
}

namespace {

// One ParallelFor call. Helpers keep it alive; they touch `body` only after
// claiming an item, which the caller stops before it returns.
struct Batch {
  enum State : unsigned char { Pending, Done, Failed };
  Batch(size_t n, const std::function<void(size_t, unsigned)>& b, CancelToken c)
      : count(n), body(&b), cancel(std::move(c)), state(n, Pending) {}

  // Lock held.
  bool Claim(size_t& item) {
    if (stop || next >= count) return false;
    if (cancel.cancelled()) {
      stop = true;
      return false;
    }
    item = next++;
    ++inFlight;
    return true;
  }
  void Execute(size_t item, unsigned slot) {
    std::exception_ptr error;
    try {
      (*body)(item, slot);
    } catch (...) {
      error = std::current_exception();
    }
    {
      std::lock_guard guard(lock);
      --inFlight;
      state[item] = error ? Failed : Done;
      if (error) {
        errors[item] = error;
        stop = true;
      }
    }
    changed.notify_all();
  }
  void Help(unsigned slot) {
    for (;;) {
      size_t item;
      {
        std::lock_guard guard(lock);
        if (!Claim(item)) return;
      }
      Execute(item, slot);
    }
  }

  std::mutex lock;
  std::condition_variable changed;
  const size_t count;
  const std::function<void(size_t, unsigned)>* body;
  const CancelToken cancel;
  std::vector<State> state;
  std::map<size_t, std::exception_ptr> errors;
  size_t next = 0;
  size_t inFlight = 0;
  bool stop = false;
};

}  // namespace

void WorkQueue::ParallelFor(size_t count, unsigned width, const std::function<void(size_t, unsigned)>& body,
                            const std::function<void(size_t)>& inOrder, const CancelToken& cancel) {
  if (count == 0) return;
  width = static_cast<unsigned>(std::clamp<size_t>(width, 1, std::min<size_t>(count, workers() + size_t{1})));
  auto batch = std::make_shared<Batch>(count, body, cancel);
  for (unsigned slot = 1; slot < width; ++slot) mPool->Push(detail::MakeWork([batch, slot] { batch->Help(slot); }));

  size_t reported = 0;
  std::exception_ptr failure;
  // Runs inOrder for the items that ended, in order; false once one failed.
  auto report = [&] {
    for (;;) {
      {
        std::lock_guard guard(batch->lock);
        if (reported >= count || batch->state[reported] == Batch::Pending) return true;
        if (batch->state[reported] == Batch::Failed) {
          failure = batch->errors[reported];
          return false;
        }
      }
      if (inOrder) {
        try {
          inOrder(reported);
        } catch (...) {
          failure = std::current_exception();
          std::lock_guard guard(batch->lock);
          batch->stop = true;
          return false;
        }
      }
      ++reported;
    }
  };

  for (;;) {
    if (!report()) break;
    size_t item;
    {
      std::lock_guard guard(batch->lock);
      if (!batch->Claim(item)) break;
    }
    batch->Execute(item, 0);
  }
  // No more claims; report the items in hand as they end.
  for (;;) {
    {
      std::unique_lock guard(batch->lock);
      batch->stop = true;
      batch->changed.wait(guard, [&] {
        return batch->inFlight == 0 || (!failure && reported < count && batch->state[reported] != Batch::Pending);
      });
      if (batch->inFlight == 0) break;
    }
    if (!failure) report();
  }
  if (!failure) report();
  {
    // The exceptions end on this thread, not on whichever drops the batch
    // last: the sanitizer cannot see the library's own reference counting.
    std::lock_guard guard(batch->lock);
    batch->errors.clear();
  }
  if (failure) std::rethrow_exception(failure);
  if (reported < count) throw JobCancelled();
}

}  // namespace skiff
