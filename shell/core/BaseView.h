#pragma once
// A component that shows one data object: assigning data invalidates the
// view; it commits at its start hook, and at once after it has started.
#include <any>
#include <string>

#include "engine/core/Component.h"

namespace skiff::shell {

class BaseView : public Behaviour {
  SKIFF_OBJECT(BaseView)
 public:
  void OnStart() override;
  void OnDestroy() override {}
  virtual void CommitData() {}
  virtual void Validate();
  virtual void Invalidate();
  virtual void setData(std::any value);
  virtual const std::any& Data() const { return mData; }

  // The component at the "/"-separated path below this view, or null.
  template <class T>
  T* FindChild(std::string_view subnode) const {
    SceneObject* o = FindChildObject(subnode);
    return o ? o->GetComponent<T>() : nullptr;
  }
  Component* FindChild(std::string_view subnode, std::string_view typeName) const;
  Component* FindChild(std::string_view subnode, const TypeInfo* type) const;

 protected:
  std::any mData;
  bool mIsStart = false;
  bool mInvalidate = false;

 private:
  SceneObject* FindChildObject(std::string_view subnode) const;
};

}  // namespace skiff::shell
