#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/PointerEventData.h"

namespace skiff::shell {

// Taps on its UI element, forwarded to host code: onClick(own object).
class EventListener : public Behaviour, public IPointerClickHandler {
  SKIFF_OBJECT(EventListener)
 public:
  std::function<void(SceneObject*)> onClick;

  // Finds the listener on the object (of a transform or component) or adds one.
  static EventListener* Get(SceneObject* go);
  static EventListener* Get(Transform* trans);
  static EventListener* Get(Component* com);

  void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace skiff::shell
