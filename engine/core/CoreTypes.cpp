#include "engine/core/CoreTypes.h"

#include "engine/core/RectTransform.h"

namespace skiff {
void RegisterCoreTypes() {
  SceneObject::StaticType();
  Component::StaticType();
  Behaviour::StaticType();
  Transform::StaticType();
  RectTransform::StaticType();
}
}  // namespace skiff
