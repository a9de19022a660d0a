#pragma once
#include "engine/core/Component.h"
#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaRef.h"

namespace skiff::shell {

// A one-shot countdown in unscaled seconds (the game's time scale does not
// slow it): when delayTime runs out the component disables itself and calls
// onFinish(data). Get enables it again, so setting delayTime re-arms it.
class UIDelayCall : public Behaviour {
  SKIFF_OBJECT(UIDelayCall)
 public:
  LuaFunction onFinish;
  float delayTime = 0;  // seconds left
  LuaRef data;

  // Get(go | trans | com): finds or adds the component, and enables it.
  static UIDelayCall* Get(SceneObject* go);
  static UIDelayCall* Get(Transform* trans);
  static UIDelayCall* Get(Component* com);

  void Update() override;
  // Gives back the handle and the data.
  void OnDestroy() override;
};

}  // namespace skiff::shell
