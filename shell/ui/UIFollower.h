#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace skiff::shell {

// Keeps its object at another object's world position plus an offset, in x
// and y (its own z stays). Followed after every Update, so the frame that
// moved the target also moves the follower.
class UIFollower : public Behaviour {
  SKIFF_OBJECT(UIFollower)
 public:
  ObjectRef<Transform> follow;  // nothing followed while unset or destroyed
  Vector3 offset;

  void OnStart() override;
  void LateUpdate() override;

 private:
  ObjectRef<Transform> mTrans;
};

}  // namespace skiff::shell
