/*
 * Resolves three global script functions once, when a state is set, and calls the ones found from
 * the matching engine callbacks.
 */
#include "engine/lua/LuaTicker.h"

#include "engine/core/Time.h"
#include "engine/lua/LuaState.h"

namespace skiff {

SKIFF_DEFINE_TYPE(LuaTicker, Behaviour::StaticType()) { t.describe("Ticks the scripts every frame"); }

void LuaTicker::SetState(LuaState* state) {
  // Old handles go back first, so a null state leaves the ticker calling nothing.
  Clear();
  if (!state) return;
  mUpdate = state->GetFunction("Update", false);
  mLateUpdate = state->GetFunction("LateUpdate", false);
  mFixedUpdate = state->GetFunction("FixedUpdate", false);
}

void LuaTicker::Clear() {
  mUpdate.Dispose();
  mLateUpdate.Dispose();
  mFixedUpdate.Dispose();
}

void LuaTicker::Update() {
  if (mUpdate) mUpdate.Call(Time::deltaTime(), Time::unscaledDeltaTime());
}

void LuaTicker::LateUpdate() {
  if (mLateUpdate) mLateUpdate.Call();
}

void LuaTicker::FixedUpdate() {
  if (mFixedUpdate) mFixedUpdate.Call(Time::fixedDeltaTime());
}

}  // namespace skiff
