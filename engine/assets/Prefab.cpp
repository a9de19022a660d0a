#include "engine/assets/Prefab.h"

#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Template.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Prefab, Object::StaticType()) {
  t.describe("A scene-object template from a bundle.");
  t.method(
      "Instantiate", +[](Prefab& p) { return p.Instantiate(); },
      "A live copy of the template under a parent (or in the active scene); nil when it is malformed.");
  t.method(
       "Instantiate", +[](Prefab& p, Transform* parent) { return p.Instantiate(parent); })
      .params("parent");
}

Prefab::~Prefab() {
  // The template object belongs to the engine; it goes with the prefab. When
  // the engine went first, the reference already reads null.
  if (SceneObject* o = mObject.get(); o && Engine::Instance()) Engine::Instance()->DestroyImmediate(o);
}

SceneObject* Prefab::templateObject() {
  if (SceneObject* o = mObject.get()) return o;
  if (mFailed || !Engine::Instance()) return nullptr;
  std::string error;
  SceneObject* o = TemplateBuilder::Build(mJson, nullptr, ObjectSpace::Template, -1, false, name(), &error);
  if (!o) {
    // Reported once; the JSON will not get better.
    mFailed = true;
    Console::Error("Prefab " + name() + " is malformed: " + error);
    return nullptr;
  }
  mObject = o;
  return o;
}

SceneObject* Prefab::Instantiate(Transform* parent) {
  SceneObject* t = templateObject();
  return t ? ::skiff::Instantiate(*t, parent) : nullptr;
}

}  // namespace skiff
