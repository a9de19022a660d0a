#pragma once
#include <string>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace skiff::shell {

// Describes a scene-object pool for configuration; nothing reads it yet.
struct PoolInfo {
  std::string poolName;
  ObjectRef<SceneObject> prefab;
  int poolSize = 0;
  bool fixedSize = false;
};

}  // namespace skiff::shell
