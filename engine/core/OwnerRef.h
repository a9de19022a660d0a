#pragma once
// The object a piece of scheduled work (a task, a tween, a delayed call)
// belongs to: the work ends once its owner is destroyed, from the moment it
// is marked. Work without an owner lives on its own.
#include "engine/core/Object.h"

namespace skiff {

class OwnerRef {
 public:
  OwnerRef() = default;
  OwnerRef(const Object* owner) : mRef(owner), mOwned(owner != nullptr) {}

  bool owned() const { return mOwned; }
  // False once an owner was given and is destroyed or gone.
  bool alive() const {
    if (!mOwned) return true;
    const Object* o = mRef.get();
    return o && !o->IsDestroyed();
  }
  // Whether `owner` is the owner (never true for owner-less work).
  bool Is(const Object* owner) const { return mOwned && mRef.get() == owner; }

 private:
  ObjectRef<Object> mRef;
  bool mOwned = false;
};

}  // namespace skiff
