#pragma once
// What the world components need around their callbacks: a callback may
// destroy the component that calls it, at once or at the frame's end.
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"

namespace skiff::shell {

// Pins a component while it calls out: DestroyImmediate of it (or of an
// object above it) from inside the call waits for the frame's end, so the
// caller's own code never runs on a freed object.
class CallerPin {
 public:
  class Scope {
   public:
    explicit Scope(std::shared_ptr<int> count) : mCount(std::move(count)) {
      if (mCount) ++*mCount;
    }
    ~Scope() {
      if (mCount) --*mCount;
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    std::shared_ptr<int> mCount;
  };
  // For the life of the returned scope, `self` counts as running.
  Scope Enter(Object* self);

 private:
  std::shared_ptr<int> mCount;  // calls under way; the engine's pin watches it
};

// Still there and not marked for removal: a callback just run may have
// destroyed it.
bool Lives(const ObjectRef<Component>& component);

// Says once per holder and part that a part it needs is missing, so a walker
// without a shadow does not fill the log every frame.
class MissingPart {
 public:
  enum Part : uint32_t {
    IMAGE = 1u << 0,
    RENDERER = 1u << 1,
    SHADOW = 1u << 2,
    BODY = 1u << 3,
    WALKER = 1u << 4,
  };
  // "<Class> on <object>: no <what>" the first time for `part`.
  void Warn(const Component& owner, Part part, const char* what);

 private:
  uint32_t mWarned = 0;
};

}  // namespace skiff::shell
