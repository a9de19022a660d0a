#pragma once
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace skiff {

// Position, rotation and scale relative to the parent, and the hierarchy.
// Parent and child links are the hierarchy's own structure: they are kept
// consistent whenever an object leaves it, so they never dangle.
class Transform : public Component {
  SKIFF_OBJECT(Transform)
 public:
  Transform* parent() const { return mParent; }
  // Moves this object under `p` (null: to the top level of its space). With
  // `worldPositionStays` the world position, rotation and scale are kept.
  void SetParent(Transform* p, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const { return mChildren; }
  int childCount() const { return static_cast<int>(mChildren.size()); }
  Transform* GetChild(int index) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  Transform* root() const;
  bool IsChildOf(const Transform* other) const;
  // The descendant at a "/"-separated path of child names, one level per
  // name; null when any step is missing.
  Transform* Find(std::string_view path) const;

  virtual Vector3 localPosition() const { return m_localPosition; }
  virtual void setLocalPosition(Vector3 p) { m_localPosition = p; }
  Quaternion localRotation() const { return m_localRotation; }
  void setLocalRotation(Quaternion q) { m_localRotation = q; }
  Vector3 localScale() const { return m_localScale; }
  void setLocalScale(Vector3 s) { m_localScale = s; }

  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().InverseAffine(); }
  Vector3 position() const { return localToWorldMatrix().MultiplyPoint({0, 0, 0}); }
  void setPosition(Vector3 world);
  Quaternion rotation() const;
  // Sets the world rotation (the local rotation relative to the parent's).
  void setRotation(Quaternion world);
  Vector3 lossyScale() const;
  Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint(p); }
  Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint(p); }

 protected:
  Vector3 m_localPosition;
  Quaternion m_localRotation;
  Vector3 m_localScale{1, 1, 1};

 private:
  friend class SceneObject;
  friend class Engine;
  void Unlink();
  Transform* mParent = nullptr;
  std::vector<Transform*> mChildren;
};

}  // namespace skiff

namespace skiff {
template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  std::vector<const SceneObject*> stack{this};
  while (!stack.empty()) {
    const SceneObject* o = stack.back();
    stack.pop_back();
    if (!includeInactive && !o->activeInHierarchy()) continue;
    for (const auto& c : o->mComponents)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    const auto& kids = o->transform()->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back((*it)->gameObject());
  }
  return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  for (Transform* t = mTransform; t; t = t->parent())
    if (T* c = t->gameObject()->template GetComponent<T>()) return c;
  return nullptr;
}
}  // namespace skiff
