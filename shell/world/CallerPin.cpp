/*
 * Supports components that run callbacks: a shared count is raised while a call is under way, a
 * check afterwards tells whether the component survived, and missing parts are logged once per
 * bit.
 */
#include "shell/world/CallerPin.h"

#include <string>

#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace skiff::shell {

CallerPin::Scope CallerPin::Enter(Object* self) {
  if (!mCount) {
    // One pin for the component's life: the engine drops it with the object.
    mCount = std::make_shared<int>(0);
    // The engine gets only a weak pointer, so the count ends with this pin and its last open
    // scope.
    if (Engine* e = Engine::Instance()) e->Pin(self, std::weak_ptr<const int>(mCount));
  }
  return Scope(mCount);
}

bool Lives(const ObjectRef<Component>& component) {
  const Component* c = component.get();
  return c && !c->IsDestroyed();
}

void MissingPart::Warn(const Component& owner, Part part, const char* what) {
  if (mWarned & part) return;
  mWarned |= part;
  const TypeInfo* type = owner.GetTypeInfo();
  const std::string object = owner.gameObject() ? owner.gameObject()->name() : std::string("?");
  Console::Warning((type ? type->name : std::string("Component")) + " on " + object + ": no " + what);
}

}  // namespace skiff::shell
