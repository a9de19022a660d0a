#pragma once
#include "shell/world/CharacterAnimation.h"

namespace skiff::shell {

// Makes its object trail `distance` behind a leader, on the side the
// leader turns its back on, walking at `speed` on scaled time. Turns the
// walker of its own object; never calls its onFinish.
class CharacterFollower : public Behaviour {
  SKIFF_OBJECT(CharacterFollower)
 public:
  ObjectRef<CharacterAnimation> leader;
  float distance = 1;
  float speed = 5;

  // Where to stand behind `lead`.
  Vector3 GetTarget(const CharacterAnimation& lead) const;

  void OnCreate() override;
  void Update() override;

 protected:
  ObjectRef<Transform> mTrans;
  ObjectRef<CharacterAnimation> mAnim;
  Vector3 mMoveSpeed;
  Vector3 mMoveTarget;
  float mMoveTime = 0;
  bool mIsMoving = false;

 private:
  MissingPart mMissing;
  bool mRefusedSaid = false;
};

}  // namespace skiff::shell
