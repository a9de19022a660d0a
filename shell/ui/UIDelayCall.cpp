/*
 * Counts delayTime down by the unscaled frame time in Update and fires onFinish once it is used
 * up. The enabled flag is the armed state: Get switches it on, running out switches it off.
 */
#include "shell/ui/UIDelayCall.h"

#include "engine/core/Time.h"
#include "shell/ui/ListenerGet.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UIDelayCall, Behaviour::StaticType()) {
  t.describe("Calls a script function once, after a delay in unscaled seconds.");
  t.field("onFinish", &UIDelayCall::onFinish, "Called when the delay ran out: onFinish(data).");
  t.field("delayTime", &UIDelayCall::delayTime, "Seconds left, counted in unscaled time.");
  t.field("data", &UIDelayCall::data, "Any value, handed to the call.");
  const char* what = "Finds the countdown on the object (of a transform or component) or adds one; enables it.";
  t.staticMethod("Get", static_cast<UIDelayCall* (*)(SceneObject*)>(&UIDelayCall::Get), what).params("go");
  t.staticMethod("Get", static_cast<UIDelayCall* (*)(Transform*)>(&UIDelayCall::Get)).params("trans");
  t.staticMethod("Get", static_cast<UIDelayCall* (*)(Component*)>(&UIDelayCall::Get)).params("com");
}

namespace {
UIDelayCall* Armed(UIDelayCall* c) {
  // Only the flag is set; delayTime stays as it was. If the caller leaves it at zero or below, the
  // next Update fires at once.
  if (c) c->setEnabled(true);
  return c;
}
}  // namespace

UIDelayCall* UIDelayCall::Get(SceneObject* go) { return Armed(ListenerGet<UIDelayCall>::Get(go)); }
UIDelayCall* UIDelayCall::Get(Transform* trans) { return Armed(ListenerGet<UIDelayCall>::Get(trans)); }
UIDelayCall* UIDelayCall::Get(Component* com) { return Armed(ListenerGet<UIDelayCall>::Get(com)); }

void UIDelayCall::Update() {
  delayTime -= Time::unscaledDeltaTime();
  if (delayTime > 0) return;
  // Disabled before the call, so a handler that re-arms this countdown through Get is not switched
  // off again afterwards.
  setEnabled(false);
  FireHandle(onFinish, data);
}

void UIDelayCall::OnDestroy() {
  onFinish.Dispose();
  data.Reset();
}

}  // namespace skiff::shell
