/*
 * Holds one data object in a std::any and puts off showing it until the component has started.
 * setData stores the value and goes through Invalidate, which before OnStart merely raises a flag
 * and after it calls Validate straight away. Validate clears the flag and calls CommitData, the
 * hook a subclass overrides.
 */
#include "shell/core/BaseView.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(BaseView, Behaviour::StaticType()) {
  t.describe("A component that shows one data object.");
  t.method("CommitData", &BaseView::CommitData, "Shows the current data.");
  t.method("Validate", &BaseView::Validate, "Commits the data now when it was invalidated.");
  t.method("Invalidate", &BaseView::Invalidate, "Marks the data as changed; commits at once after the start.");
  t.method(
       "FindChild",
       +[](BaseView& v, std::string_view subnode, const TypeInfo* type) { return v.FindChild(subnode, type); },
       "The component of the type (class table or type name) at the \"a/b\" path below this view, or nil.")
      .params("subnode", "type");
  t.method(
       "FindChild",
       +[](BaseView& v, std::string_view subnode, std::string_view type) { return v.FindChild(subnode, type); })
      .params("subnode", "type");
}

void BaseView::OnStart() {
  // Data set before the start has left the flag raised and is shown by the Validate below; without
  // it nothing is committed.
  mIsStart = true;
  Validate();
}

void BaseView::Validate() {
  if (!mInvalidate) return;
  // Cleared before the commit, so a flag raised again inside CommitData is not wiped on return.
  mInvalidate = false;
  CommitData();
}

void BaseView::Invalidate() {
  mInvalidate = true;
  if (mIsStart) Validate();
}

void BaseView::setData(std::any value) {
  mData = std::move(value);
  Invalidate();
}

SceneObject* BaseView::FindChildObject(std::string_view subnode) const {
  Transform* t = transform()->Find(subnode);
  return t ? t->gameObject() : nullptr;
}

Component* BaseView::FindChild(std::string_view subnode, std::string_view typeName) const {
  return FindChild(subnode, TypeRegistry::Instance().Find(typeName));
}

Component* BaseView::FindChild(std::string_view subnode, const TypeInfo* type) const {
  SceneObject* o = FindChildObject(subnode);
  // A missing child and a null type both give null.
  return o && type ? o->GetComponent(type) : nullptr;
}

}  // namespace skiff::shell
