/*
 * Stores position, rotation and scale relative to the parent and works out world values on demand
 * by recursing up the parents, so nothing is cached that a moved parent could make stale. World
 * setters convert to local values through the current parent. The order of a parent's mChildren is
 * the sibling order, and an object with a parent must appear in that list exactly once. SetParent
 * and Unlink change both sides of the link together.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Console.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Transform, Component::StaticType()) {
  t.describe("Position, rotation and scale relative to the parent, and the hierarchy.");
  t.property("localPosition", &Transform::localPosition, &Transform::setLocalPosition,
             "Position relative to the parent.");
  t.property("localRotation", &Transform::localRotation, &Transform::setLocalRotation,
             "Rotation relative to the parent.");
  t.property("localScale", &Transform::localScale, &Transform::setLocalScale, "Scale relative to the parent.");
  t.readWrite("position", &Transform::position, &Transform::setPosition, "Position in world space.");
  t.readWrite("rotation", &Transform::rotation, &Transform::setRotation, "Rotation in world space.");
  t.readOnly("lossyScale", &Transform::lossyScale, "The scale in world space (parents' scales multiplied in).");
  t.readWrite(
      "parent", &Transform::parent, +[](Transform& self, Transform* p) { self.SetParent(p); },
      "The parent transform; nil at the top level. Setting it keeps the world position.");
  t.readOnly("root", &Transform::root, "The topmost transform of this hierarchy.");
  t.readOnly("childCount", &Transform::childCount, "The number of children.");
  // The one-argument form needs its own overload, since a member function pointer does not carry
  // default arguments.
  t.method(
       "SetParent", +[](Transform& self, Transform* p) { self.SetParent(p); },
       "Moves this object under a parent (nil: the top level); with `worldPositionStays` false the "
       "local position, rotation and scale are kept instead of the world ones.")
      .params("parent");
  t.method("SetParent", &Transform::SetParent).params("parent", "worldPositionStays");
  t.method("GetChild", &Transform::GetChild, "The child at a 0-based index, or nil.").params("index");
  t.method("GetSiblingIndex", &Transform::GetSiblingIndex, "The place among the parent's children, from 0.");
  t.method("SetSiblingIndex", &Transform::SetSiblingIndex, "Moves it to a place among the parent's children.")
      .params("index");
  t.method("SetAsFirstSibling", &Transform::SetAsFirstSibling, "Moves it first among the parent's children.");
  t.method("SetAsLastSibling", &Transform::SetAsLastSibling, "Moves it last among the parent's children.");
  t.method("IsChildOf", &Transform::IsChildOf, "Whether it is the other transform or below it.").params("other");
  t.method("Find", &Transform::Find, "The descendant at a \"a/b\" path of child names, or nil.").params("path");
  t.method("TransformPoint", &Transform::TransformPoint, "A local point in world space.").params("position");
  t.method("InverseTransformPoint", &Transform::InverseTransformPoint, "A world point in local space.")
      .params("position");
}

namespace {
// The conjugate, which equals the inverse only for unit quaternions; rotations are expected to be
// normalized.
Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
}  // namespace

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return mChildren[static_cast<size_t>(index)];
}

// A linear search; a transform at the top level reports 0.
int Transform::GetSiblingIndex() const {
  if (!mParent) return 0;
  auto& s = mParent->mChildren;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!mParent) return;
  auto& s = mParent->mChildren;
  // Removing first makes `index` the place in the final list: moving A to 2 in A, B, C gives B, C,
  // A. The clamp then turns the huge index from SetAsLastSibling into the end.
  s.erase(std::find(s.begin(), s.end(), this));
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->mParent) t = t->mParent;
  return const_cast<Transform*>(t);
}

// Counts the transform itself as its own child; a null `other` gives false.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->mParent)
    if (t == other) return true;
  return false;
}

// An empty path gives this transform, and among children of the same name the first one wins.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const Transform* next = nullptr;
    for (Transform* k : cur->mChildren)
      if (k->gameObject()->name() == part) {
        next = k;
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Transform*>(cur);
}

// Cuts the link on both sides and leaves the object's own children, space and local values alone.
void Transform::Unlink() {
  if (!mParent) return;
  auto& s = mParent->mChildren;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  mParent = nullptr;
}

void Transform::SetParent(Transform* p, bool worldPositionStays) {
  if (p == mParent) return;
  // A cycle would make every walk up the parents endless. The test also catches `p` being this
  // transform.
  if (p && p->IsChildOf(this)) {
    Console::Error("SetParent: " + gameObject()->name() + " cannot become a child of its own descendant");
    return;
  }
  // Read before Unlink, because world values depend on the old parent.
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();
  Unlink();
  mParent = p;
  if (p) {
    p->mChildren.push_back(this);
    // The moved subtree takes over the new parent's space and scene; with a null parent both stay
    // as they are.
    gameObject()->SetSpaceTree(p->gameObject()->space(), p->gameObject()->sceneIndex());
  }
  if (worldPositionStays) {
    Vector3 ps = p ? p->lossyScale() : Vector3::one();
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    // World scale 4 under a parent of scale 2 gives local scale 2. An axis where the parent's
    // scale is 0 gets 0 instead of a division by zero.
    m_localScale = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
    m_localRotation = p ? Inverse(p->rotation()) * worldRot : worldRot;
    // Relies on mParent being the new parent already, since setPosition converts through it.
    setPosition(worldPos);
  }
  gameObject()->RefreshActiveTree();
}

Matrix4x4 Transform::localToWorldMatrix() const {
  // Takes the position from the virtual getter, so a subclass can derive it. The parent's matrix
  // stands on the left and applies last: local x 3 under a parent at x 10 with scale 2 lands at
  // 16.
  Matrix4x4 local = Matrix4x4::TRS(localPosition(), m_localRotation, m_localScale);
  return mParent ? mParent->localToWorldMatrix() * local : local;
}

void Transform::setPosition(Vector3 world) {
  setLocalPosition(mParent ? mParent->InverseTransformPoint(world) : world);
}

void Transform::setRotation(Quaternion world) {
  // World rotation is parent times local, so the parent's inverse goes on the left; the order
  // matters for quaternions.
  m_localRotation = mParent ? Inverse(mParent->rotation()) * world : world;
}

Quaternion Transform::rotation() const { return mParent ? mParent->rotation() * m_localRotation : m_localRotation; }

// Multiplies the scales axis by axis and takes no account of rotations between the levels.
Vector3 Transform::lossyScale() const {
  return mParent ? Vector3::Scale(mParent->lossyScale(), m_localScale) : m_localScale;
}

}  // namespace skiff
