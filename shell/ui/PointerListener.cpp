/*
 * Passes presses and releases on the element to two independent script handles, with the object,
 * the event and the attached `data`. Nothing is remembered between a press and its release, so
 * each is reported on its own, and an unset handle just drops its event.
 */
#include "shell/ui/PointerListener.h"

#include "shell/ui/ListenerGet.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(PointerListener, Behaviour::StaticType()) {
  t.describe("Forwards a pointer pressed and released on its UI element to script functions.");
  t.field("PointerDown", &PointerListener::PointerDown, "Called on a press: PointerDown(go, eventData, data).");
  t.field("PointerUp", &PointerListener::PointerUp, "Called on the release: PointerUp(go, eventData, data).");
  t.field("data", &PointerListener::data, "Any value, handed to every call.");
  t.method("OnPointerDown", &EntryPoint<PointerListener, &PointerListener::OnPointerDown>,
           "Reports a press, as the event system does.")
      .params("eventData");
  t.method("OnPointerUp", &EntryPoint<PointerListener, &PointerListener::OnPointerUp>,
           "Reports a release, as the event system does.")
      .params("eventData");
  // The true argument adds the Get forms that store `data`; the one-argument forms leave the data
  // of a listener found on the object untouched.
  ListenerGet<PointerListener>::Declare<true>(t);
}

void PointerListener::OnPointerDown(PointerEventData& eventData) {
  FireHandle(PointerDown, gameObject(), &eventData, data);
}

void PointerListener::OnPointerUp(PointerEventData& eventData) {
  FireHandle(PointerUp, gameObject(), &eventData, data);
}

void PointerListener::OnDestroy() {
  PointerDown.Dispose();
  PointerUp.Dispose();
  // The data goes too: kept, it would hold its script value for as long
  // as anything held this component.
  data.Reset();
}

}  // namespace skiff::shell
