#pragma once
#include <stack>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace skiff::shell {

// Idle, hidden copies of one template waiting under a root transform. The
// pool is filled once at creation and never grows.
class GameObjectPool {
 public:
  GameObjectPool(std::string poolName, SceneObject* poolObjectPrefab, int initCount, int maxSize, Transform* pool);

  // The last object given back, active again; null when none is idle.
  SceneObject* NextAvailableObject();
  // Takes `po` back when `pool` names this pool; otherwise leaves it alone.
  void ReturnObjectToPool(const std::string& pool, SceneObject* po);

  int maxSize = 0;  // kept for callers; the pool does not enforce it
  int poolSize = 0;
  std::string poolName;
  ObjectRef<Transform> poolRoot;
  ObjectRef<SceneObject> poolObjectPrefab;
  // Weak handles: an idle object destroyed by someone else just drops out.
  std::stack<ObjectRef<SceneObject>, std::vector<ObjectRef<SceneObject>>> availableObjStack;

 private:
  void AddObjectToPool(SceneObject* po);
};

}  // namespace skiff::shell
