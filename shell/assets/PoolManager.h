#pragma once
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "engine/core/Object.h"
#include "shell/assets/GameObjectPool.h"
#include "shell/assets/ObjectPool.h"
#include "shell/core/Manager.h"

namespace skiff::shell {

// Named pools of scene-object copies and typed pools of anything. Nothing is
// created until a pool is asked for; pools live as long as the manager.
class PoolManager : public Manager {
  SKIFF_OBJECT(PoolManager)
 public:
  // A pool of `initSize` hidden copies of `prefab`, replacing any pool of the
  // same name (whose idle objects stay where they are).
  std::shared_ptr<GameObjectPool> CreatePool(const std::string& poolName, int initSize, int maxSize,
                                             SceneObject* prefab);
  std::shared_ptr<GameObjectPool> GetPool(const std::string& poolName) const;
  SceneObject* Get(const std::string& poolName);
  void Release(const std::string& poolName, SceneObject* go);

  // Typed pools, stored under PoolTypeName<T>.
  template <class T>
  std::shared_ptr<ObjectPool<T>> CreatePool(typename ObjectPool<T>::Action actionOnGet,
                                            typename ObjectPool<T>::Action actionOnRelease) {
    auto pool = std::make_shared<ObjectPool<T>>(std::move(actionOnGet), std::move(actionOnRelease));
    mObjectPools[std::string(PoolTypeName<T>::Get())] = TypedPool{typeid(T), pool};
    return pool;
  }
  // Null when there is none, or when the name belongs to another type.
  template <class T>
  std::shared_ptr<ObjectPool<T>> GetPool() const {
    auto it = mObjectPools.find(std::string(PoolTypeName<T>::Get()));
    if (it == mObjectPools.end() || it->second.type != typeid(T)) return nullptr;
    return std::static_pointer_cast<ObjectPool<T>>(it->second.pool);
  }
  // A default T when there is no pool.
  template <class T>
  T Get() {
    auto pool = GetPool<T>();
    return pool ? pool->Get() : T{};
  }
  template <class T>
  void Release(T obj) {
    if (auto pool = GetPool<T>()) pool->Release(std::move(obj));
  }

 private:
  struct TypedPool {
    std::type_index type = typeid(void);
    std::shared_ptr<ObjectPoolBase> pool;
  };
  // The parent of every pooled object, made on first use (and again if it
  // was destroyed).
  Transform* PoolRootObject();

  ObjectRef<Transform> mPoolRootObject;
  std::unordered_map<std::string, TypedPool> mObjectPools;
  std::unordered_map<std::string, std::shared_ptr<GameObjectPool>> mGameObjectPools;
};

}  // namespace skiff::shell
