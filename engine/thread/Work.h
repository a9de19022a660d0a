#pragma once
// One unit of work moved between threads: a move-only callable behind a
// pointer, so that it may own what it carries (promises, buffers).
#include <memory>
#include <utility>

namespace skiff::detail {

class Work {
 public:
  virtual ~Work() = default;
  virtual void Run() = 0;
};
using WorkPtr = std::unique_ptr<Work>;

template <class F>
class FnWork final : public Work {
 public:
  explicit FnWork(F fn) : mFn(std::move(fn)) {}
  void Run() override { mFn(); }

 private:
  F mFn;
};

template <class F>
WorkPtr MakeWork(F fn) {
  return std::make_unique<FnWork<F>>(std::move(fn));
}

}  // namespace skiff::detail
