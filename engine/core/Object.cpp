/*
 * Gives each Object a slot in one process-wide table plus an instance id, so that weak handles can
 * be checked without touching freed memory. The constructor claims a slot and copies the slot's
 * generation into the object; the destructor empties the slot, raises its generation and hands it
 * back for reuse. Resolve compares a handle's generation with the slot's, and ObjectRef::get()
 * relies on that to read null once its target is gone.
 */
#include "engine/core/Object.h"

#include <cassert>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Template.h"
#include "engine/core/TypeRegistry.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Object, nullptr) {
  t.describe("Base of everything the scene or the scripts can name.");
  t.readWrite("name", &Object::name, &Object::setName, "The object's name.");
  t.method("GetInstanceID", &Object::GetInstanceID, "Unique for the life of the process; never reused.");
  t.staticMethod(
       "Destroy", +[](Object* o) { ::skiff::Destroy(o); }, "Marks the object for removal at the end of the frame.")
      .params("obj");
  t.staticMethod(
       "DestroyImmediate", +[](Object* o) { ::skiff::DestroyImmediate(o); },
       "Removes a scene object or component at once.")
      .params("obj");
  t.staticMethod(
       "DontDestroyOnLoad", +[](SceneObject* o) { ::skiff::DontDestroyOnLoad(o); },
       "Keeps a top-level object (and its subtree) across scene loads.")
      .params("obj");
  t.staticMethod(
       "Instantiate", +[](Object* o) { return InstantiateObject(o); },
       "A scene copy of a scene object, component or prefab.")
      .params("obj");
  t.staticMethod(
       "Instantiate", +[](Object* o, Transform* parent) { return InstantiateObject(o, parent); })
      .params("original", "parent");
}

namespace {

struct Slot {
  Object* object = nullptr;
  // Starts at 1 because ObjectRef takes generation 0 to mean an empty handle.
  uint32_t generation = 1;
};

// Main-thread only: objects never cross threads.
struct Table {
  std::vector<Slot> slots{Slot{}};  // slot 0 is never used
  std::vector<uint32_t> freeSlots;
  std::unordered_map<int, Object*> byId;
  int nextId = 1;
  size_t live = 0;
};

// Never destroyed: objects owned by other statics may outlive any exit order.
Table& table() {
  static Table* t = new Table;
  return *t;
}

}  // namespace

Object::Object() {
  Table& t = table();
  mInstanceId = t.nextId++;
  if (!t.freeSlots.empty()) {
    mSlot = t.freeSlots.back();
    t.freeSlots.pop_back();
  } else {
    mSlot = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
  }
  // Taken only now, since the push_back above may move the vector's storage and leave an earlier
  // reference dangling.
  Slot& s = t.slots[mSlot];
  s.object = this;
  // The first object in slot 5 gets generation 1 and, after its destructor, the next one there
  // gets 2, so the old handle (5, 1) no longer matches.
  mGeneration = s.generation;
  t.byId[mInstanceId] = this;
  ++t.live;
}

Object::~Object() {
  Table& t = table();
  Slot& s = t.slots[mSlot];
  assert(s.object == this);
  s.object = nullptr;
  // A new generation makes every old handle to this slot read null.
  if (++s.generation == 0) s.generation = 1;
  t.freeSlots.push_back(mSlot);
  t.byId.erase(mInstanceId);
  --t.live;
}

Object* Object::Resolve(uint32_t slot, uint32_t generation) {
  Table& t = table();
  if (slot >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[slot];
  return s.generation == generation ? s.object : nullptr;
}

Object* Object::FindByInstanceID(int id) {
  Table& t = table();
  auto it = t.byId.find(id);
  return it == t.byId.end() ? nullptr : it->second;
}

size_t Object::LiveCount() { return table().live; }

void Object::ForEachLive(const std::function<void(const Object*)>& visit) {
  // Free slots hold null and are skipped. The loop walks the vector itself, so an object
  // constructed by `visit` could reallocate it mid-loop.
  for (const Slot& s : table().slots)
    if (s.object) visit(s.object);
}

}  // namespace skiff
