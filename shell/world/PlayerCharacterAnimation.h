#pragma once
#include <cstdint>
#include <vector>

#include "shell/world/CharacterAnimation.h"

namespace skiff::shell {

// A walker that walks a list of waypoints one after the other; onFinish
// comes once, after the last.
class PlayerCharacterAnimation : public CharacterAnimation {
  SKIFF_OBJECT(PlayerCharacterAnimation)
 public:
  void MovePath(std::vector<Vector3> path, float speed);

 protected:
  // Waypoints where the walker stands already are passed in a loop, not by
  // recursion, so a long run of them cannot exhaust the stack.
  void FinishMove() override;

  std::vector<Vector3> mPath;
  int32_t mIndex = 0;
  float mSpeed = 0;
};

}  // namespace skiff::shell
