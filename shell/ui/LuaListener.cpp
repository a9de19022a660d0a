/*
 * Passes taps, the start and the destruction of the component to script handles, each time
 * together with the value held in `data`. Scripts get the component through Get, whose
 * two-argument form also replaces that value.
 */
#include "shell/ui/LuaListener.h"

#include "shell/ui/ListenerGet.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(LuaListener, Behaviour::StaticType()) {
  t.describe("Forwards taps on its UI element, its start and its destruction to script functions.");
  t.field("onStart", &LuaListener::onStart, "Called once when it starts: onStart(data).");
  t.field("onDestroy", &LuaListener::onDestroy, "Called when it is destroyed: onDestroy(data).");
  t.field("onClick", &LuaListener::onClick, "Called on every tap: onClick(go, data, eventData).");
  t.field("data", &LuaListener::data, "Any value, handed to every call.");
  t.method("OnPointerClick", &EntryPoint<LuaListener, &LuaListener::OnPointerClick>,
           "Reports a tap, as the event system does.")
      .params("eventData");
  ListenerGet<LuaListener>::Declare<true>(t);
}

void LuaListener::OnPointerClick(PointerEventData& eventData) { FireHandle(onClick, gameObject(), data, &eventData); }

void LuaListener::OnStart() { FireHandle(onStart, data); }

void LuaListener::OnDestroy() {
  // Fired before anything is released, because the handler still needs its own handle and the
  // data; resetting first would hand it an empty value.
  FireHandle(onDestroy, data);
  onDestroy.Dispose();
  onStart.Dispose();
  onClick.Dispose();
  data.Reset();
}

}  // namespace skiff::shell
