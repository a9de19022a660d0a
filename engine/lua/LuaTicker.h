#pragma once
// The per-frame ticker: gives the scripts a tick every frame, after every
// frame and at every fixed step, through the start-up script's functions
// Update(deltaTime, unscaledDeltaTime), LateUpdate() and
// FixedUpdate(fixedDeltaTime), which fire the event tables UpdateBeat,
// LateUpdateBeat and FixedUpdateBeat.
#include "engine/core/Component.h"
#include "engine/lua/LuaFunction.h"

namespace skiff {

class LuaState;

class LuaTicker final : public Behaviour {
  SKIFF_OBJECT(LuaTicker)
 public:
  void SetState(LuaState* state);
  // Gives the handles back; the ticker then calls nothing.
  void Clear();

 protected:
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;
  void OnDestroy() override { Clear(); }

 private:
  LuaFunction mUpdate;
  LuaFunction mLateUpdate;
  LuaFunction mFixedUpdate;
};

}  // namespace skiff
