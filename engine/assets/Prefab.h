#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

namespace skiff {

class Transform;

// A scene-object template from a bundle. The inert template object is
// built on first use (its asset references resolve among the bundles
// loaded then) and lives in the template space until the prefab goes.
class Prefab final : public Object {
  SKIFF_OBJECT(Prefab)
 public:
  Prefab() = default;
  explicit Prefab(nlohmann::json templateJson) : mJson(std::move(templateJson)) {}
  ~Prefab() override;

  const nlohmann::json& json() const { return mJson; }
  // The template object, built on first call; null (logged) when the
  // template is malformed or no engine runs.
  SceneObject* templateObject();
  // A live copy of the template object under `parent` (or in the active
  // scene); null when there is no template object.
  SceneObject* Instantiate(Transform* parent = nullptr);

 private:
  nlohmann::json mJson;
  ObjectRef<SceneObject> mObject;
  bool mFailed = false;
};

}  // namespace skiff
