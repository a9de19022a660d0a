#pragma once
#include "engine/core/Component.h"
#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaRef.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/PointerEventData.h"

namespace skiff::shell {

// Taps on its UI element, its start and its destruction, forwarded to the
// scripts with the value they attached: onClick(go, data, eventData),
// onStart(data), onDestroy(data).
class LuaListener : public Behaviour, public IPointerClickHandler {
  SKIFF_OBJECT(LuaListener)
 public:
  LuaFunction onStart;
  LuaFunction onDestroy;
  LuaFunction onClick;
  LuaRef data;

  void OnPointerClick(PointerEventData& eventData) override;
  void OnStart() override;
  // Calls onDestroy(data), then gives back every handle and the data.
  void OnDestroy() override;
};

}  // namespace skiff::shell
