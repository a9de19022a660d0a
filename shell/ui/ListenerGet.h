#pragma once
// The listeners' attach-or-reuse family: Get(go), Get(trans), Get(com) find
// the listener on that scene object or add one; the forms with data also
// replace the listener's `data`. Declare() registers them for the scripts,
// so any other combination of arguments fails in the binding with
// "invalid arguments to method: <Class>.Get".
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaRef.h"
#include "engine/ui/PointerEventData.h"

namespace skiff::shell {

// Calls a handle field when it is set. The call goes through a copy: the
// script may replace the field or destroy the component while it runs.
template <class... A>
void FireHandle(const LuaFunction& handle, const A&... args) {
  LuaFunction f = handle;
  if (f) f.Call(args...);
}

// An event entry point as scripts call it, with an event record they made
// (PointerEventData()) or were given; nil reports nothing.
template <class L, void (L::*Handler)(PointerEventData&)>
void EntryPoint(L& self, PointerEventData* eventData) {
  if (eventData) (self.*Handler)(*eventData);
}

template <class L>
struct ListenerGet {
  // Null for nil, a destroyed object or one being destroyed: nothing to
  // attach to.
  static L* Get(SceneObject* go) {
    if (!go || go->IsDestroyed()) return nullptr;
    if (L* found = go->GetComponent<L>()) return found;
    return go->AddComponent<L>();
  }
  static L* Get(Transform* trans) { return Get(trans ? trans->gameObject() : nullptr); }
  static L* Get(Component* com) { return Get(com ? com->gameObject() : nullptr); }

  static L* GetData(SceneObject* go, LuaRef data) { return SetData(Get(go), std::move(data)); }
  static L* GetData(Transform* trans, LuaRef data) { return SetData(Get(trans), std::move(data)); }
  static L* GetData(Component* com, LuaRef data) { return SetData(Get(com), std::move(data)); }

  template <bool WithData>
  static void Declare(TypeBuilder<L>& t) {
    const char* what = "Finds the listener on the object (of a transform or component) or adds one.";
    t.staticMethod("Get", static_cast<L* (*)(SceneObject*)>(&Get), what).params("go");
    t.staticMethod("Get", static_cast<L* (*)(Transform*)>(&Get)).params("trans");
    t.staticMethod("Get", static_cast<L* (*)(Component*)>(&Get)).params("com");
    if constexpr (WithData) {
      t.staticMethod("Get", static_cast<L* (*)(SceneObject*, LuaRef)>(&GetData)).params("go", "data");
      t.staticMethod("Get", static_cast<L* (*)(Transform*, LuaRef)>(&GetData)).params("trans", "data");
      t.staticMethod("Get", static_cast<L* (*)(Component*, LuaRef)>(&GetData)).params("com", "data");
    }
  }

 private:
  static L* SetData(L* l, LuaRef data) {
    if (l) l->data = std::move(data);  // the value replaced is released
    return l;
  }
};

}  // namespace skiff::shell
