#pragma once
// A cancellation flag shared by whoever asks for work and the work itself.
// Long jobs check it between steps; nothing is interrupted from outside.
#include <atomic>
#include <memory>
#include <stdexcept>

namespace skiff {

// Thrown by a job that gives up because its token was cancelled; the job
// then ends as cancelled, not as failed.
class JobCancelled : public std::runtime_error {
 public:
  JobCancelled() : std::runtime_error("cancelled") {}
};

class CancelToken {
 public:
  // A fresh token, not cancelled.
  CancelToken();
  // A token cancelled with this one (or any of its parents), or on its own.
  CancelToken Child() const;
  // Any thread; idempotent.
  void Cancel() const;
  bool cancelled() const;
  void ThrowIfCancelled() const {
    if (cancelled()) throw JobCancelled();
  }

 private:
  struct State {
    std::atomic<bool> flag{false};
    std::shared_ptr<const State> parent;  // the chain only grows towards the root
  };
  std::shared_ptr<State> mState;
};

}  // namespace skiff
