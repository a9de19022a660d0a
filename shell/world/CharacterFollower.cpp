/*
 * Update() works out the point behind the leader and, when that is more than 0.1 away, turns the
 * object's own walker towards it and moves the transform directly, without MoveTo(). Target,
 * velocity and time are renewed on each such frame. When the leader is gone, a leg under way runs
 * on with the last values until its time is used up, then ends on mMoveTarget.
 */
#include "shell/world/CharacterFollower.h"

#include <cmath>
#include <string>

#include "engine/core/Console.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(CharacterFollower, Behaviour::StaticType()) {
  t.describe("Makes a walker trail behind a leader.");
  t.field("leader", &CharacterFollower::leader, "The walker to follow.");
  t.field("distance", &CharacterFollower::distance, "How far behind the leader to stand.");
  t.field("speed", &CharacterFollower::speed, "Walking speed, units per second.");
}

void CharacterFollower::OnCreate() {
  mTrans = transform();
  mAnim = GetComponent<CharacterAnimation>();
}

// With distance 2 and a leader at (5, 0) facing Left, the result is (7, 0). A leader whose status
// is None gives its own position.
Vector3 CharacterFollower::GetTarget(const CharacterAnimation& lead) const {
  Vector3 p = lead.transform()->localPosition();
  switch (lead.status) {
    case CharacterAnimation::Status::Down:
      p.y += distance;
      break;
    case CharacterAnimation::Status::Left:
      p.x += distance;
      break;
    case CharacterAnimation::Status::Right:
      p.x -= distance;
      break;
    case CharacterAnimation::Status::Up:
      p.y -= distance;
      break;
    default:
      break;
  }
  return p;
}

void CharacterFollower::Update() {
  Transform* own = transform();
  const float dt = Time::deltaTime();
  if (CharacterAnimation* lead = leader.get()) {
    // A speed that never arrives (or a distance that is no number) is not
    // followed at all.
    if (!(speed > 0) || !std::isfinite(speed) || !std::isfinite(distance)) {
      // The check repeats every frame, so the flag holds the warning to one per component.
      if (!mRefusedSaid)
        Console::Warning("CharacterFollower on " + gameObject()->name() +
                         ": speed above 0 and a finite distance needed");
      mRefusedSaid = true;
      return;
    }
    const Vector3 p = own->localPosition();
    const Vector3 t = GetTarget(*lead);
    const Vector3 gap{t.x - p.x, t.y - p.y, 0};
    if (gap.magnitude() <= 0.1f) {
      mIsMoving = false;
      return;
    }
    const Vector3 dir = Normalised(gap);
    // Looked up again while empty, so a walker added after OnCreate() is still found; without one
    // the object moves but does not turn.
    if (!mAnim) mAnim = GetComponent<CharacterAnimation>();
    if (CharacterAnimation* walker = mAnim.get())
      walker->SetStatus(CharacterAnimation::CalculateStatus(dir));
    else
      mMissing.Warn(*this, MissingPart::WALKER, "CharacterAnimation");
    mMoveTarget = {t.x, t.y, 0};
    mMoveSpeed = dir * speed;
    mMoveTime = distance / speed;
    mIsMoving = true;
  } else if (!mIsMoving) {
    return;
  }
  mMoveTime -= dt;
  if (mMoveTime <= 0) {
    own->setLocalPosition(mMoveTarget);
    mIsMoving = false;
  } else {
    own->setLocalPosition(own->localPosition() + mMoveSpeed * dt);
  }
}

}  // namespace skiff::shell
