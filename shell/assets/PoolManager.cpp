/*
 * Keeps scene-object pools by name and passes requests on to them. CreatePool builds and stores a
 * pool; Get borrows from it and Release gives back, both looking the name up first and only
 * logging when it is unknown. New pools receive a common root object under the manager, where idle
 * copies wait.
 */
#include "shell/assets/PoolManager.h"

#include "engine/core/Console.h"
#include "engine/core/Transform.h"

namespace skiff::shell {

// Pools are host-side only: scripts keep their own pools.
SKIFF_DEFINE_TYPE(PoolManager, Manager::StaticType()) {
  t.describe("Named pools of scene-object copies.");
  t.hideFromScripts();
}

Transform* PoolManager::PoolRootObject() {
  if (!mPoolRootObject) {
    SceneObject* root = SceneObject::Create("ObjectPool");
    root->transform()->SetParent(transform());
    // Scale and position are local values, so the root sits at the manager's origin with unit
    // scale.
    root->transform()->setLocalScale(Vector3::one());
    root->transform()->setLocalPosition(Vector3{0, 0, 0});
    mPoolRootObject = Ref(root->transform());
  }
  return mPoolRootObject.get();
}

std::shared_ptr<GameObjectPool> PoolManager::CreatePool(const std::string& poolName, int initSize, int maxSize,
                                                        SceneObject* prefab) {
  auto pool = std::make_shared<GameObjectPool>(poolName, prefab, initSize, maxSize, PoolRootObject());
  // A replaced pool leaves the map here, but code still holding its shared pointer can go on using
  // it.
  mGameObjectPools[poolName] = pool;
  return pool;
}

std::shared_ptr<GameObjectPool> PoolManager::GetPool(const std::string& poolName) const {
  auto it = mGameObjectPools.find(poolName);
  return it == mGameObjectPools.end() ? nullptr : it->second;
}

SceneObject* PoolManager::Get(const std::string& poolName) {
  auto pool = GetPool(poolName);
  if (!pool) {
    Console::Error("Invalid pool name specified: " + poolName);
    return nullptr;
  }
  SceneObject* go = pool->NextAvailableObject();
  // The pool has already logged its own warning, so one failed request leaves two.
  if (!go) Console::Warning("No object available in pool. Consider setting fixedSize to false.: " + poolName);
  return go;
}

void PoolManager::Release(const std::string& poolName, SceneObject* go) {
  auto pool = GetPool(poolName);
  if (!pool) {
    Console::Warning("No pool available with name: " + poolName);
    return;
  }
  pool->ReturnObjectToPool(poolName, go);
}

}  // namespace skiff::shell
