/*
 * Describes components and behaviours to the type registry, and turns changes in a behaviour's
 * effective state into OnEnable and OnDisable calls. The registered lookups forward to the owning
 * scene object, so the component must already have its owner. setEnabled only records the switch;
 * RefreshActive compares the combined state with the last one reported, queues a first start with
 * the engine and calls the matching hook.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Component, Object::StaticType()) {
  t.describe("A part of a scene object; owned by it.");
  t.readOnly("gameObject", &Component::gameObject, "The scene object this component is part of.");
  t.readOnly("transform", &Component::transform, "The transform of its scene object.");
  t.readOnly("tag", &Component::tag, "The tag of its scene object.");
  // The unary plus turns the captureless lambda into a plain function pointer, whose type spells
  // out the parameters.
  t.method(
       "CompareTag", +[](Component& c, const std::string& tag) { return c.gameObject()->CompareTag(tag); },
       "Whether its scene object has this tag.")
      .params("tag");
  t.method(
       "GetComponent", +[](Component& c, const TypeInfo* type) { return c.gameObject()->GetComponent(type); },
       "The first component of the type (class table or type name) on its scene object, or nil.")
      .params("type");
  t.method(
       "GetComponent", +[](Component& c, const std::string& type) { return c.gameObject()->GetComponent(type); })
      .params("type");
  t.method(
       "GetComponents", +[](Component& c, const TypeInfo* type) { return c.gameObject()->GetComponents(type); },
       "Every component of the type on its scene object.")
      .params("type");
  t.method(
       "GetComponentInChildren",
       +[](Component& c, const TypeInfo* type) { return c.gameObject()->GetComponentInChildren(type); },
       "The first component of the type on its scene object or their descendants, depth first.")
      .params("type");
  t.method(
       "GetComponentInChildren",
       +[](Component& c, const TypeInfo* type, bool includeInactive) {
         return c.gameObject()->GetComponentInChildren(type, includeInactive);
       })
      .params("type", "includeInactive");
  t.method(
       "GetComponentsInChildren",
       +[](Component& c, const TypeInfo* type) { return c.gameObject()->GetComponentsInChildren(type); },
       "Every component of the type on its scene object and their descendants, depth first.")
      .params("type");
  t.method(
       "GetComponentsInChildren",
       +[](Component& c, const TypeInfo* type, bool includeInactive) {
         return c.gameObject()->GetComponentsInChildren(type, includeInactive);
       })
      .params("type", "includeInactive");
  t.method(
       "GetComponentInParent",
       +[](Component& c, const TypeInfo* type) { return c.gameObject()->GetComponentInParent(type); },
       "The first component of the type on its scene object or their ancestors.")
      .params("type");
}

SKIFF_DEFINE_TYPE(Behaviour, Component::StaticType()) {
  t.describe("A component with the frame hooks and an enabled switch.");
  t.property("enabled", &Behaviour::enabled, &Behaviour::setEnabled, "Whether the behaviour runs its frame hooks.");
  t.readOnly("isActiveAndEnabled", &Behaviour::isActiveAndEnabled,
             "Enabled, its object active in the hierarchy, and not destroyed.");
}

Transform* Component::transform() const { return mGameObject->transform(); }

const std::string& Component::tag() const { return mGameObject->tag(); }

// The engine's hook lists hold plain pointers until a behaviour goes.
Behaviour::~Behaviour() {
  // Instance is null outside an engine's lifetime; a behaviour destroyed then has no hook lists to
  // report to.
  if (Engine* e = Engine::Instance()) e->NoteBehaviourGone();
}

void Behaviour::setEnabled(bool on) {
  if (mEnabled == on) return;
  mEnabled = on;
  RefreshActive();
}

bool Behaviour::isActiveAndEnabled() const { return mEnabled && !IsDestroyed() && gameObject()->activeInHierarchy(); }

void Behaviour::RefreshActive() {
  // Before OnCreate and after OnDestroy this is false whatever the switch says. Likewise, enabling
  // a behaviour under an inactive object leaves it false, equal to the last report, so no hook
  // runs.
  const bool now = hooksLive() && isActiveAndEnabled();
  if (now == mWasActive) return;
  // Stored before the hook runs because the hook may call setEnabled. If OnEnable switches its own
  // behaviour off, the nested call sees true here and false now, and runs OnDisable at once.
  mWasActive = now;
  if (now) {
    // OnStart is owed once, so switching off and on after it queues nothing. QueueStart ignores a
    // behaviour already waiting.
    if (!mStarted)
      if (Engine* e = Engine::Instance()) e->QueueStart(this);
    OnEnable();
  } else {
    OnDisable();
  }
}

}  // namespace skiff
