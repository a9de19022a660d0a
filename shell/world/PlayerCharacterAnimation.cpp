/*
 * Starts the first waypoint with MoveTo; FinishMove then starts each next one through BeginMove
 * and calls CallFinish when none is left.
 */
#include "shell/world/PlayerCharacterAnimation.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(PlayerCharacterAnimation, CharacterAnimation::StaticType()) {
  t.describe("A walker that walks a list of waypoints one after the other.");
  t.method("MovePath", &PlayerCharacterAnimation::MovePath, "Walks the waypoints in order; onFinish after the last.")
      .params("path", "speed");
}

void PlayerCharacterAnimation::MovePath(std::vector<Vector3> path, float speed) {
  mPath = std::move(path);
  mIndex = 0;
  mSpeed = speed;
  // An empty path starts no movement and reports no finish from here.
  if (!mPath.empty()) MoveTo(mPath[0], speed);
}

void PlayerCharacterAnimation::FinishMove() {
  while (mIndex + 1 < static_cast<int32_t>(mPath.size())) {
    ++mIndex;
    switch (BeginMove(mPath[static_cast<size_t>(mIndex)], mSpeed)) {
      case MoveStart::Started:
      // Refused ends the walk without CallFinish; only Arrived goes on to the next waypoint.
      case MoveStart::Refused:
        return;
      case MoveStart::Arrived:
        break;
    }
  }
  CallFinish();
}

}  // namespace skiff::shell
