/*
 * Registers the core types by calling StaticType on each, with Object ahead of Component and
 * Component ahead of Behaviour, then declares the SleepTimeout names. The engine's constructor
 * runs it before creating the platform.
 */
#include "engine/core/CoreTypes.h"

#include "engine/core/Application.h"
#include "engine/core/Prefs.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

namespace skiff {
void RegisterCoreTypes() {
  Object::StaticType();
  SceneObject::StaticType();
  Component::StaticType();
  Behaviour::StaticType();
  Transform::StaticType();
  RectTransform::StaticType();
  Time::StaticType();
  Application::StaticType();
  Screen::StaticType();
  Prefs::StaticType();
  Resources::StaticType();
  SceneManager::StaticType();
  DeclareEnum<SleepTimeout>("SleepTimeout",
                            {{"NeverSleep", SleepTimeout::NeverSleep}, {"SystemSetting", SleepTimeout::SystemSetting}});
}
}  // namespace skiff
