#include "shell/ui/EventListener.h"

#include "shell/ui/ListenerGet.h"

namespace skiff::shell {

// Host-side only: the scripts use LuaListener.
SKIFF_DEFINE_TYPE(EventListener, Behaviour::StaticType()) { t.hideFromScripts(); }

EventListener* EventListener::Get(SceneObject* go) { return ListenerGet<EventListener>::Get(go); }
EventListener* EventListener::Get(Transform* trans) { return ListenerGet<EventListener>::Get(trans); }
EventListener* EventListener::Get(Component* com) { return ListenerGet<EventListener>::Get(com); }

void EventListener::OnPointerClick(PointerEventData&) {
  // A copy: the callback may replace itself or destroy this component.
  if (auto callback = onClick) callback(gameObject());
}

}  // namespace skiff::shell
