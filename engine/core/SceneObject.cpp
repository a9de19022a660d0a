/*
 * Creates scene objects, holds their components and runs the components' life-cycle hooks. The
 * transform is component 0, and the links between transforms form the tree that activity, space
 * and child searches follow. New objects are handed to the engine, which owns them. A component
 * passes through Attach to ActivateComponent, where OnCreate precedes enabling; RunDestroyHooks
 * goes the other way, OnDisable before OnDestroy. The flag mHooksLive marks components whose hooks
 * have started, so one that was not activated gets no OnDestroy.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <typeinfo>

#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Guard.h"
#include "engine/core/RectTransform.h"

namespace skiff {

SKIFF_DEFINE_TYPE(SceneObject, Object::StaticType()) {
  t.describe("An object of the scene: a transform and the components attached to it.");
  t.property("tag", &SceneObject::tag, &SceneObject::setTag, "A label to find the object by.");
  t.property("layer", &SceneObject::layer, &SceneObject::setLayer, "The layer the object is drawn in.");
  t.readOnly("transform", &SceneObject::transform, "The object's transform (always present).");
  t.readOnly("rectTransform", &SceneObject::rectTransform, "The transform as a rect transform; nil when it is not.");
  t.readOnly("activeSelf", &SceneObject::activeSelf, "The object's own active switch.");
  t.readOnly("activeInHierarchy", &SceneObject::activeInHierarchy, "Active, and every parent active too.");
  t.method("SetActive", &SceneObject::SetActive, "Turns the object's own active switch on or off.").params("active");
  t.method("CompareTag", &SceneObject::CompareTag, "Whether the object has this tag.").params("tag");
  // A function pointer can name only one overload, so the lookups by type and by type name are
  // registered separately under the same script name.
  t.method(
       "GetComponent", +[](SceneObject& o, const TypeInfo* type) { return o.GetComponent(type); },
       "The first component of the type (class table or type name), or nil.")
      .params("type");
  t.method(
       "GetComponent", +[](SceneObject& o, const std::string& type) { return o.GetComponent(type); })
      .params("type");
  t.method(
       "GetComponents", +[](SceneObject& o, const TypeInfo* type) { return o.GetComponents(type); },
       "Every component of the type.")
      .params("type");
  t.method(
       "GetComponentInChildren", +[](SceneObject& o, const TypeInfo* type) { return o.GetComponentInChildren(type); },
       "The first component of the type on this object or its descendants, depth first.")
      .params("type");
  t.method(
       "GetComponentInChildren", +[](SceneObject& o, const TypeInfo* type,
                                     bool includeInactive) { return o.GetComponentInChildren(type, includeInactive); })
      .params("type", "includeInactive");
  t.method(
       "GetComponentsInChildren", +[](SceneObject& o, const TypeInfo* type) { return o.GetComponentsInChildren(type); },
       "Every component of the type on this object and its descendants, depth first.")
      .params("type");
  t.method(
       "GetComponentsInChildren",
       +[](SceneObject& o, const TypeInfo* type, bool includeInactive) {
         return o.GetComponentsInChildren(type, includeInactive);
       })
      .params("type", "includeInactive");
  t.method(
       "GetComponentInParent", +[](SceneObject& o, const TypeInfo* type) { return o.GetComponentInParent(type); },
       "The first component of the type on this object or its ancestors.")
      .params("type");
  t.method(
       "AddComponent", +[](SceneObject& o, const TypeInfo* type) { return o.AddComponent(type); },
       "Adds a new component of the type (class table or type name); nil when it cannot be created.")
      .params("type");
  t.method(
       "AddComponent",
       +[](SceneObject& o, const std::string& type) { return o.AddComponent(TypeRegistry::Instance().Find(type)); })
      .params("type");
  t.staticMethod(
      "Create", +[] { return SceneObject::Create(); },
      "A new object in the active scene, or under a parent; with `rect` its transform is a rect transform.");
  t.staticMethod(
       "Create", +[](std::string name) { return SceneObject::Create(std::move(name)); })
      .params("name");
  t.staticMethod(
       "Create", +[](std::string name, Transform* parent) { return SceneObject::Create(std::move(name), parent); })
      .params("name", "parent");
  t.staticMethod(
       "Create", +[](std::string name, Transform* parent,
                     bool rect) { return SceneObject::Create(std::move(name), parent, rect); })
      .params("name", "parent", "rect");
  t.staticMethod("Find", &SceneObject::Find, "The first active object with that name, or at that \"a/b\" path.")
      .params("name");
  t.staticMethod("FindWithTag", &SceneObject::FindWithTag, "The first active object with that tag.").params("tag");
  t.staticMethod("FindObjectsWithTag", &SceneObject::FindObjectsWithTag, "Every active object with that tag.")
      .params("tag");
}

SceneObject::SceneObject(std::string name, bool rect) {
  setName(std::move(name));
  std::unique_ptr<Transform> t(rect ? new RectTransform() : new Transform());
  t->mGameObject = this;
  mTransform = t.get();
  // The transform goes in before anything else and so takes index 0, the place that
  // ReplaceTransform overwrites.
  mComponents.push_back(std::move(t));
}

// The engine takes ownership and callers get a plain pointer. Space and scene index are set after
// adoption, so they still have their initial values while AdoptSceneObject runs.
SceneObject* SceneObject::CreateIn(std::string name, bool rect, ObjectSpace space, int sceneIndex) {
  Engine* e = Engine::Instance();
  SceneObject* o = e->AdoptSceneObject(std::unique_ptr<SceneObject>(new SceneObject(std::move(name), rect)));
  o->mSpace = space;
  o->mSceneIndex = sceneIndex;
  return o;
}

SceneObject* SceneObject::Create(std::string name, Transform* parent, bool rect) {
  Engine* e = Engine::Instance();
  // Before the first scene the active index is -1; max() then assigns the object to scene 0.
  SceneObject* o = CreateIn(std::move(name), rect, ObjectSpace::Scene, std::max(0, e->activeSceneIndex()));
  if (parent) o->transform()->SetParent(parent, false);
  return o;
}

RectTransform* SceneObject::rectTransform() const { return dynamic_cast<RectTransform*>(mTransform); }

void SceneObject::SetActive(bool active) {
  // Setting the present value again must not walk the tree or reach any hooks.
  if (mActiveSelf == active) return;
  mActiveSelf = active;
  RefreshActiveTree();
}

void SceneObject::UpdateActiveCache() {
  // Parents before children, so each reads its parent's new state.
  std::vector<SceneObject*> stack{this};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    const Transform* p = o->mTransform->parent();
    // Reads the parent's cached state instead of climbing to the root. The parent of the starting
    // object is outside this walk, so its cache must already be right. With an inactive parent, an
    // object stays inactive in the hierarchy even if its own switch is on.
    o->mActiveInHierarchy = o->mActiveSelf && (!p || p->gameObject()->mActiveInHierarchy);
    for (Transform* k : o->mTransform->children()) stack.push_back(k->gameObject());
  }
}

void SceneObject::RefreshActiveTree() {
  // The whole subtree's state is right before the first hook runs.
  UpdateActiveCache();
  std::vector<SceneObject*> stack{this};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    // Indexed, with the size read anew each round, because a hook may add components and
    // reallocate the vector, which would invalidate iterators.
    for (size_t i = 0; i < o->mComponents.size(); ++i)
      if (auto* b = dynamic_cast<Behaviour*>(o->mComponents[i].get()))
        GuardHook(b, "OnEnable", [&] { b->RefreshActive(); });
    // Read after this object's hooks, so children they attach here are visited as well. The stack
    // yields the last child first, so siblings get their hooks in reverse order.
    for (Transform* k : o->mTransform->children()) stack.push_back(k->gameObject());
  }
}

void SceneObject::SetSpaceTree(ObjectSpace s, int sceneIndex) {
  std::vector<SceneObject*> stack{this};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->mSpace = s;
    o->mSceneIndex = sceneIndex;
    for (Transform* k : o->mTransform->children()) stack.push_back(k->gameObject());
  }
}

// Takes the whole subtree along, so that descendants share the space of their root; -1 replaces
// the scene index they had.
void SceneObject::MovePersistent(SceneObject* root) { root->SetSpaceTree(ObjectSpace::Persistent, -1); }

Component* SceneObject::AddComponent(const TypeInfo* type) {
  // A null type and a type without a create function are both logged and give null; the message
  // prints the type's name where there is one.
  if (!type || !type->create) {
    Console::Error("AddComponent: " + std::string(type ? type->name : "null") + " cannot be created");
    return nullptr;
  }
  return AddComponent(type->create());
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> c) {
  // Template objects get the component without its hooks, which keeps them inert.
  return Attach(std::move(c), mSpace != ObjectSpace::Template);
}

// Returns the component to go on with, which is not always the one passed in: if the object needs
// no new transform, the existing one comes back. With `runHooks` false the component is attached
// but stays dormant until ActivateComponent is called for it.
Component* SceneObject::Attach(std::unique_ptr<Component> c, bool runHooks, uint32_t hooks) {
  if (!c) return nullptr;
  if (auto* t = dynamic_cast<Transform*>(c.get())) {
    // One transform per object; a rect transform may replace a plain one.
    if (dynamic_cast<RectTransform*>(t) && !rectTransform()) {
      // Ownership passes from a Component pointer to a Transform pointer. Releasing first ensures
      // that two unique_ptrs do not own the same object.
      c.release();
      ReplaceTransform(std::unique_ptr<Transform>(t));
      return t;
    }
    // The surplus transform is still owned by `c` and is deleted on return.
    return mTransform;
  }
  c->mGameObject = this;
  if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
    if (hooks == HOOKS_FROM_TYPE) {
      // The registered mask holds for exactly the registered type only.
      const TypeInfo* t = b->GetTypeInfo();
      // GetTypeInfo() is inherited, so an unregistered class derived from a registered one reports
      // its base's type. The typeid comparison notices this and enables all hooks, since the
      // base's mask could miss hooks that the derived class overrides.
      hooks = t && t->type == typeid(*b) ? t->hookMask : Behaviour::ALL_HOOKS;
    }
    b->mHooks = hooks;
  }
  // Taken before the move empties `c`. It stays valid as the vector grows, because the vector
  // holds pointers and not the components themselves.
  Component* raw = c.get();
  mComponents.push_back(std::move(c));
  if (runHooks) ActivateComponent(raw);
  return raw;
}

// Puts a new transform in the old one's place in the tree, taking over its local values, parent
// and children. Both directions of each link must be redirected: the children's parent pointers
// and the entry in the parent's child list.
void SceneObject::ReplaceTransform(std::unique_ptr<Transform> t) {
  Transform* old = mTransform;
  t->mGameObject = this;
  // The fields are copied directly, bypassing the virtual accessors. In a RectTransform only z of
  // this position has an effect, as its x and y come from the anchors.
  t->m_localPosition = old->m_localPosition;
  t->m_localRotation = old->m_localRotation;
  t->m_localScale = old->m_localScale;
  t->mParent = old->mParent;
  t->mChildren = std::move(old->mChildren);
  for (Transform* k : t->mChildren) k->mParent = t.get();
  // Replacing the entry where it stands keeps the order among siblings.
  if (t->mParent) std::replace(t->mParent->mChildren.begin(), t->mParent->mChildren.end(), old, t.get());
  mTransform = t.get();
  // Destroys the old transform, so it must come last, after the tree and mTransform have let go of
  // it. Every ObjectRef to the old transform reads null from here on.
  mComponents[0] = std::move(t);
}

// Starts a component's life: registration with the engine for behaviours, then OnCreate, then the
// first refresh of its active state. Transforms, and components already started, are left alone.
void SceneObject::ActivateComponent(Component* c) {
  if (c->mHooksLive || dynamic_cast<Transform*>(c)) return;
  // Set before OnCreate, so that a nested call for the same component made from that hook returns
  // at once.
  c->mHooksLive = true;
  auto* b = dynamic_cast<Behaviour*>(c);
  if (b) Engine::Instance()->RegisterBehaviour(b);
  GuardHook(c, "OnCreate", [&] { c->OnCreate(); });
  // OnCreate may have marked the behaviour destroyed, and then it is not enabled here.
  if (b && !b->IsDestroyed()) GuardHook(c, "OnEnable", [&] { b->RefreshActive(); });
}

void SceneObject::RunDestroyHooks(Component* c) {
  // Covers components that were not activated, such as those of templates, and repeated calls
  // after the hooks have run.
  if (!c->mHooksLive) return;
  // The counterpart of RegisterBehaviour in ActivateComponent; it is skipped when there is no
  // engine any more.
  if (Engine* e = Engine::Instance(); e && dynamic_cast<Behaviour*>(c)) e->NoteBehaviourGone();
  if (auto* b = dynamic_cast<Behaviour*>(c); b && b->mWasActive) {
    // Cleared before the hook, so that a nested call from OnDisable does not run OnDisable a
    // second time.
    b->mWasActive = false;
    GuardHook(c, "OnDisable", [&] { b->OnDisable(); });
  }
  // Cleared first for the same reason: a call made from within OnDestroy finds nothing left to do.
  c->mHooksLive = false;
  GuardHook(c, "OnDestroy", [&] { c->OnDestroy(); });
}

void SceneObject::RemoveComponent(Component* c) {
  // Marked before the hooks, so code they call already sees the component as destroyed, and work
  // tied to it by an OwnerRef counts as ended.
  c->MarkDestroyed();
  RunDestroyHooks(c);
  // Looked up only after the hooks, which may add or remove components and so shift positions.
  // Erasing the entry deletes the component.
  auto it = std::find_if(mComponents.begin(), mComponents.end(), [c](const auto& p) { return p.get() == c; });
  if (it != mComponents.end()) mComponents.erase(it);
}

Component* SceneObject::GetComponent(const TypeInfo* type) const {
  if (!type) return nullptr;
  // Checked in the order of attachment, with the transform in front. Components of unregistered
  // types have no TypeInfo and are passed over.
  for (const auto& c : mComponents) {
    const TypeInfo* t = c->GetTypeInfo();
    if (t && t->IsA(type)) return c.get();
  }
  return nullptr;
}

Component* SceneObject::GetComponent(std::string_view typeName) const {
  return GetComponent(TypeRegistry::Instance().Find(typeName));
}

std::vector<Component*> SceneObject::GetComponents(const TypeInfo* type) const {
  std::vector<Component*> out;
  if (!type) return out;
  for (const auto& c : mComponents)
    if (const TypeInfo* t = c->GetTypeInfo(); t && t->IsA(type)) out.push_back(c.get());
  return out;
}

std::vector<Component*> SceneObject::GetComponentsInChildren(const TypeInfo* type, bool includeInactive) const {
  std::vector<Component*> out;
  if (!type) return out;
  // The template overload gathers all components of the subtree by C++ type; the registered type
  // is then used to filter them, which preserves their order.
  for (Component* c : GetComponentsInChildren<Component>(includeInactive))
    if (const TypeInfo* t = c->GetTypeInfo(); t && t->IsA(type)) out.push_back(c);
  return out;
}

Component* SceneObject::GetComponentInChildren(const TypeInfo* type, bool includeInactive) const {
  // Collects the full list just to take its first entry, so the result always agrees with the
  // order of GetComponentsInChildren.
  std::vector<Component*> all = GetComponentsInChildren(type, includeInactive);
  return all.empty() ? nullptr : all.front();
}

Component* SceneObject::GetComponentInParent(const TypeInfo* type) const {
  // Begins with this object, so its own component wins over an ancestor's. Inactive objects on the
  // way are searched too.
  for (Transform* t = mTransform; t; t = t->parent())
    if (Component* c = t->gameObject()->GetComponent(type)) return c;
  return nullptr;
}

namespace {
// The filter shared by the searches below: templates, objects marked for removal and objects
// inactive in the hierarchy are not found.
bool Findable(const SceneObject& o) {
  return o.space() != ObjectSpace::Template && !o.IsDestroyed() && o.activeInHierarchy();
}
}  // namespace

SceneObject* SceneObject::Find(const std::string& name) {
  Engine* e = Engine::Instance();
  if (!e) return nullptr;
  // A slash anywhere makes the name a path, which is then not compared with whole object names.
  if (name.find('/') != std::string::npos) {
    // A path from a top-level object.
    std::string_view path = name;
    // "/Canvas/Panel/Title" splits into the root name "Canvas" and the rest "Panel/Title".
    // "/Canvas" has no second slash, so the root itself is the result.
    if (path.front() == '/') path.remove_prefix(1);
    auto slash = path.find('/');
    std::string rootName(path.substr(0, slash));
    for (auto& o : e->sceneObjects()) {
      if (o->transform()->parent() || o->name() != rootName || !Findable(*o)) continue;
      if (slash == std::string_view::npos) return o.get();
      // Several top-level objects may share the root name; if the rest of the path leads nowhere
      // below one, or to an object that is not findable, the next is tried.
      if (Transform* t = o->transform()->Find(path.substr(slash + 1)); t && Findable(*t->gameObject()))
        return t->gameObject();
    }
    return nullptr;
  }
  for (auto& o : e->sceneObjects())
    if (o->name() == name && Findable(*o)) return o.get();
  return nullptr;
}

SceneObject* SceneObject::FindWithTag(const std::string& tag) {
  Engine* e = Engine::Instance();
  if (!e) return nullptr;
  for (auto& o : e->sceneObjects())
    if (o->mTag == tag && Findable(*o)) return o.get();
  return nullptr;
}

std::vector<SceneObject*> SceneObject::FindObjectsWithTag(const std::string& tag) {
  std::vector<SceneObject*> out;
  // Without an engine the list simply comes back empty.
  if (Engine* e = Engine::Instance())
    for (auto& o : e->sceneObjects())
      if (o->mTag == tag && Findable(*o)) out.push_back(o.get());
  return out;
}

}  // namespace skiff
