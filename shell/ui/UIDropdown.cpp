/*
 * Lets scripts drive the TavelDropdown on the same object. Options are staged in mOptions and
 * reach the dropdown only with Refresh, while Clear empties both sides at once. Choices come back
 * through a single subscription to onValueChanged, which leads to Selected and from there to the
 * current handler.
 */
#include "shell/ui/UIDropdown.h"

#include <algorithm>

#include "engine/core/SceneObject.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UIDropdown, Behaviour::StaticType()) {
  t.describe("A dropdown for the scripts: staged options, a selection handler and an item decorator.");
  t.field("func", &UIDropdown::func, "The selection handler, called with the chosen index (0-based).");
  t.readOnly(
      "mDropdown", [](const UIDropdown& u) -> Dropdown* { return u.dropdown(); }, "The dropdown on the same object.");
  t.method("AddOption", &UIDropdown::AddOption, "Stages an option (the sprite may be nil).").params("text", "sprite");
  t.method("RemoveOption", &UIDropdown::RemoveOption, "Removes the first staged option with this text.").params("text");
  t.method("Clear", &UIDropdown::Clear, "Empties the staged options and the dropdown's.");
  t.method("Refresh", &UIDropdown::Refresh, "Gives the dropdown the staged options.");
  t.method("AddEvent", &UIDropdown::AddEvent, "Sets the selection handler and the item decorator (or nil).")
      .params("func", "brocast");
  t.method("ShowDropItem", &UIDropdown::ShowDropItem, "Chooses an option (0-based) and reports it once.")
      .params("index");
}

void UIDropdown::OnCreate() {
  mOptions.clear();
  // Looked up only here; without a dropdown, staging still works but the calls that need one do
  // nothing.
  mDropdown = gameObject()->GetComponent<TavelDropdown>();
}

void UIDropdown::AddOption(const std::string& text, Sprite* sprite) { mOptions.push_back({text, sprite}); }

void UIDropdown::RemoveOption(const std::string& text) {
  auto it = std::find_if(mOptions.begin(), mOptions.end(), [&](const DropdownOption& o) { return o.text == text; });
  if (it != mOptions.end()) mOptions.erase(it);
}

void UIDropdown::Clear() {
  mOptions.clear();
  if (TavelDropdown* d = mDropdown.get()) d->ClearOptions();
}

void UIDropdown::Refresh() {
  if (TavelDropdown* d = mDropdown.get()) d->SetOptions(mOptions);
}

void UIDropdown::AddEvent(LuaFunction fn, LuaFunction brocast) {
  TavelDropdown* d = mDropdown.get();
  // Without a dropdown or a handler nothing changes, not even the decorator.
  if (!d || !fn) return;
  if (func && !func.SameFunction(fn)) func.Dispose();
  func = std::move(fn);
  // A null decorator leaves the one set earlier in place.
  if (brocast) d->SetBrocast(std::move(brocast));
  // One subscription serves later handlers too, because Selected reads func at call time; a second
  // would report each choice twice.
  if (mSubscription) return;
  // The dropdown holds the callback, so it captures a reference that turns null instead of a bare
  // this.
  const ObjectRef<UIDropdown> self(this);
  mSubscription = d->onValueChanged.AddListener([self](int index) {
    if (UIDropdown* u = self.get()) u->Selected(index);
  });
}

void UIDropdown::Selected(int index) {
  if (func) func.Call(index);
}

void UIDropdown::ShowDropItem(int index) {
  TavelDropdown* d = mDropdown.get();
  // Checked against the dropdown's own options, so staged ones count only after Refresh; with
  // three options, 0 to 2 pass.
  if (!d || index < 0 || index >= d->optionCount()) return;
  if (d->value() != index)
    d->setValue(index);  // the subscription reports it
  else
    Selected(index);
}

void UIDropdown::OnDestroy() {
  if (TavelDropdown* d = mDropdown.get(); d && mSubscription) d->onValueChanged.RemoveListener(mSubscription);
  mSubscription = 0;
  func.Dispose();
}

}  // namespace skiff::shell
