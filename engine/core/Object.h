#pragma once
// Base of everything the scene or the scripts can name, and the weak handle
// that every non-owner keeps instead of a pointer.
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

namespace skiff {

class TypeInfo;
template <class T>
class TypeBuilder;

class Object {
 public:
  // The root of every registered object type: name, instance id and the
  // script functions Destroy and Instantiate.
  static const TypeInfo* StaticType();

  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Unique for the life of the process; never reused.
  int GetInstanceID() const { return mInstanceId; }
  const std::string& name() const { return mName; }
  void setName(std::string n) { mName = std::move(n); }

  // True from the moment Destroy() is called; the object is removed at the
  // end of the frame and every ObjectRef to it then reads null.
  bool IsDestroyed() const { return mDestroyed; }
  // Engine use: Destroy() marks; the frame's end removes.
  void MarkDestroyed() { mDestroyed = true; }

  // The registered type, for scripts and templates; null for unregistered.
  virtual const TypeInfo* GetTypeInfo() const { return nullptr; }

  // Handle slot, used by ObjectRef.
  uint32_t slot() const { return mSlot; }
  uint32_t generation() const { return mGeneration; }

  // Looks a live object up by its handle; null once it is gone.
  static Object* Resolve(uint32_t slot, uint32_t generation);
  static Object* FindByInstanceID(int id);
  static size_t LiveCount();
  // Every live object, in slot order; `visit` must not create or destroy any.
  static void ForEachLive(const std::function<void(const Object*)>& visit);

 private:
  static void DescribeType(TypeBuilder<Object>& t);
  bool mDestroyed = false;
  std::string mName;
  int mInstanceId;
  uint32_t mSlot;
  uint32_t mGeneration;
};

// A weak reference: an object slot with its generation. get() yields the
// object, or null once it was destroyed; it never dangles.
template <class T>
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(std::nullptr_t) {}
  ObjectRef(const T* obj) {
    if (obj) {
      mSlot = obj->slot();
      mGeneration = obj->generation();
    }
  }
  ObjectRef(const T& obj) : ObjectRef(&obj) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
  ObjectRef(const ObjectRef<U>& o) : mSlot(o.rawSlot()), mGeneration(o.rawGeneration()) {}

  T* get() const {
    if (!mGeneration) return nullptr;
    // The handle was made from a T, so the slot holds a T while it lives.
    return static_cast<T*>(Object::Resolve(mSlot, mGeneration));
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const ObjectRef& o) const { return mSlot == o.mSlot && mGeneration == o.mGeneration; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  void reset() {
    mSlot = 0;
    mGeneration = 0;
  }

  // Down-cast with a type check; null when the object is not a U.
  template <class U>
  ObjectRef<U> as() const {
    return ObjectRef<U>(dynamic_cast<U*>(get()));
  }

  uint32_t rawSlot() const { return mSlot; }
  uint32_t rawGeneration() const { return mGeneration; }

 private:
  uint32_t mSlot = 0;
  uint32_t mGeneration = 0;  // 0 means empty
};

template <class T>
ObjectRef<T> Ref(T* obj) {
  return ObjectRef<T>(obj);
}

}  // namespace skiff
