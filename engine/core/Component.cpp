#include "engine/core/Component.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Component, nullptr) {}

SKIFF_DEFINE_TYPE(Behaviour, Component::StaticType()) {
  t.property("enabled", &Behaviour::enabled, &Behaviour::setEnabled);
}

Transform* Component::transform() const { return mGameObject->transform(); }

const std::string& Component::tag() const { return mGameObject->tag(); }

void Behaviour::setEnabled(bool on) {
  if (mEnabled == on) return;
  mEnabled = on;
  RefreshActive();
}

bool Behaviour::isActiveAndEnabled() const {
  return mEnabled && !IsDestroyed() && gameObject()->activeInHierarchy();
}

void Behaviour::RefreshActive() {
  const bool now = hooksLive() && isActiveAndEnabled();
  if (now == mWasActive) return;
  mWasActive = now;
  if (now) OnEnable();
  else OnDisable();
}

}  // namespace skiff
