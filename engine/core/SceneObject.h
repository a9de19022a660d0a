#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace skiff {

class Component;
class Transform;
class RectTransform;

// Where a scene object lives: a loaded scene, the scene-independent area of
// objects that survive scene loads, or the template area (never ticked).
enum class ObjectSpace { Scene, Persistent, Template };

class SceneObject final : public Object {
  SKIFF_OBJECT(SceneObject)
 public:
  // Creates an object in the active scene (or under `parent`, in its space).
  // With `rect` its transform is a RectTransform.
  static SceneObject* Create(std::string name = "GameObject", Transform* parent = nullptr, bool rect = false);

  Transform* transform() const { return mTransform; }
  RectTransform* rectTransform() const;

  const std::string& tag() const { return mTag; }
  void setTag(std::string t) { mTag = std::move(t); }
  bool CompareTag(const std::string& t) const { return mTag == t; }
  int layer() const { return mLayer; }
  void setLayer(int l) { mLayer = l; }

  bool activeSelf() const { return mActiveSelf; }
  // Active, and every parent active too; kept up to date whenever an object
  // is switched or moved, so reading it walks nothing.
  bool activeInHierarchy() const { return mActiveInHierarchy; }
  void SetActive(bool active);

  ObjectSpace space() const { return mSpace; }
  int sceneIndex() const { return mSceneIndex; }

  template <class T>
  T* AddComponent() {
    return static_cast<T*>(
        Attach(std::unique_ptr<Component>(new T()), mSpace != ObjectSpace::Template, BehaviourHookMask<T>()));
  }
  // Adds a component made by the type registry; null for a type that cannot
  // be created.
  Component* AddComponent(const TypeInfo* type);
  // A component of any type; the frame hooks it overrides are taken from
  // the registry when its type is registered, else all are assumed.
  Component* AddComponent(std::unique_ptr<Component> c);

  template <class T>
  T* GetComponent() const {
    for (const auto& c : mComponents)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  Component* GetComponent(const TypeInfo* type) const;
  Component* GetComponent(std::string_view typeName) const;
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : mComponents)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // This object and its descendants, depth first.
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  // The same by registered type (the type or a subtype); null or empty for
  // a null type.
  std::vector<Component*> GetComponents(const TypeInfo* type) const;
  Component* GetComponentInChildren(const TypeInfo* type, bool includeInactive = false) const;
  std::vector<Component*> GetComponentsInChildren(const TypeInfo* type, bool includeInactive = false) const;
  Component* GetComponentInParent(const TypeInfo* type) const;

  const std::vector<std::unique_ptr<Component>>& components() const { return mComponents; }

  // First active object with that name / tag in the loaded scenes.
  static SceneObject* Find(const std::string& name);
  static SceneObject* FindWithTag(const std::string& tag);
  static std::vector<SceneObject*> FindObjectsWithTag(const std::string& tag);

 private:
  friend class Engine;
  friend class Transform;
  friend class TemplateBuilder;
  SceneObject(std::string name, bool rect);
  static SceneObject* CreateIn(std::string name, bool rect, ObjectSpace space, int sceneIndex);
  // Updates the subtree's cached active state, then runs the OnEnable and
  // OnDisable hooks that change brings.
  void RefreshActiveTree();
  // Recomputes the cached active state of this subtree from its parent's.
  void UpdateActiveCache();
  void SetSpaceTree(ObjectSpace s, int sceneIndex);
  static constexpr uint32_t HOOKS_FROM_TYPE = ~0u;
  Component* Attach(std::unique_ptr<Component> c, bool runHooks, uint32_t hooks = HOOKS_FROM_TYPE);
  void ReplaceTransform(std::unique_ptr<Transform> t);
  void RemoveComponent(Component* c);
  // Registers a component with the frame and runs OnCreate, then OnEnable
  // when it is active.
  static void ActivateComponent(Component* c);
  static void RunDestroyHooks(Component* c);
  static void MovePersistent(SceneObject* root);
  friend void DontDestroyOnLoad(SceneObject*);

  std::vector<std::unique_ptr<Component>> mComponents;
  Transform* mTransform = nullptr;  // always mComponents[0]
  std::string mTag = "Untagged";
  int mLayer = 0;
  bool mActiveSelf = true;
  bool mActiveInHierarchy = true;
  ObjectSpace mSpace = ObjectSpace::Scene;
  int mSceneIndex = 0;
};

}  // namespace skiff

namespace skiff {
template <class T>
T* Component::GetComponent() const {
  return mGameObject->GetComponent<T>();
}
}  // namespace skiff

#include "engine/core/Transform.h"
