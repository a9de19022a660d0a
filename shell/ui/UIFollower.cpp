/*
 * Moves one object after another: OnStart caches the object's own transform, and LateUpdate then
 * compares both world positions each frame and writes only when x or y differs.
 */
#include "shell/ui/UIFollower.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UIFollower, Behaviour::StaticType()) {
  t.describe("Keeps its object at another object's position plus an offset (x and y; its own z stays).");
  t.field("follow", &UIFollower::follow, "The transform followed; nothing moves while it is unset.");
  t.field("offset", &UIFollower::offset, "Added to the followed world position.");
}

void UIFollower::OnStart() { mTrans = transform(); }

void UIFollower::LateUpdate() {
  Transform* target = follow.get();
  Transform* own = mTrans.get();
  if (!target || !own) return;
  const Vector3 to = target->position() + offset;
  const Vector3 at = own->position();
  // The own z is passed back, so a target at another depth doesn't pull the follower along.
  if (at.x != to.x || at.y != to.y) own->setPosition({to.x, to.y, at.z});
}

}  // namespace skiff::shell
