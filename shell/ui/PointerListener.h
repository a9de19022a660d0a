#pragma once
#include "engine/core/Component.h"
#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaRef.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/PointerEventData.h"

namespace skiff::shell {

// A pointer pressed and released on its UI element, forwarded to the
// scripts: PointerDown(go, eventData, data), PointerUp(go, eventData, data)
// (the event before the data, unlike LuaListener).
class PointerListener : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
  SKIFF_OBJECT(PointerListener)
 public:
  LuaFunction PointerDown;
  LuaFunction PointerUp;
  LuaRef data;

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  // Gives back both handles and the data.
  void OnDestroy() override;
};

}  // namespace skiff::shell
