/*
 * Fills a stack with hidden copies up front, then lends them out and takes them back. Lending pops
 * a copy and activates it. Returning and the initial fill share one path, which deactivates the
 * object, stacks it and moves it under the root.
 */
#include "shell/assets/GameObjectPool.h"

#include "engine/core/Console.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"

namespace skiff::shell {

GameObjectPool::GameObjectPool(std::string poolName, SceneObject* poolObjectPrefab, int initCount, int maxSize,
                               Transform* pool)
    : maxSize(maxSize),
      poolSize(initCount),
      poolName(std::move(poolName)),
      poolRoot(pool),
      poolObjectPrefab(poolObjectPrefab) {
  if (initCount > 0 && !poolObjectPrefab) {
    // Read through this because the parameter of the same name has already been moved from.
    Console::Error("Pool " + this->poolName + " has no template to copy");
    return;
  }
  for (int i = 0; i < initCount; ++i) {
    // Built under the root so the copy lands in the root's space directly.
    SceneObject* copy = Instantiate(*poolObjectPrefab, pool);
    if (copy) AddObjectToPool(copy);
  }
}

SceneObject* GameObjectPool::NextAvailableObject() {
  // Handles whose object is gone are popped and skipped: with two dead copies above a live one,
  // the third pass returns the live one.
  while (!availableObjStack.empty()) {
    SceneObject* go = availableObjStack.top().get();
    availableObjStack.pop();
    if (!go || go->IsDestroyed()) continue;
    go->SetActive(true);
    return go;
  }
  Console::Warning("No object available & cannot grow pool: " + poolName);
  return nullptr;
}

void GameObjectPool::ReturnObjectToPool(const std::string& pool, SceneObject* po) {
  if (pool != poolName) {
    Console::Error("Trying to add object to incorrect pool " + poolName + " ");
    return;
  }
  // AddObjectToPool dereferences its argument, so null stops here.
  if (po) AddObjectToPool(po);
}

void GameObjectPool::AddObjectToPool(SceneObject* po) {
  po->SetActive(false);
  availableObjStack.push(Ref(po));
  po->transform()->SetParent(poolRoot.get(), false);
}

}  // namespace skiff::shell
