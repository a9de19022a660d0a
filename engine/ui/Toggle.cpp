/*
 * Keeps an on/off state, its graphic and its group in step. Clicks and the public setters go
 * through Set, which applies the group's rule, stores the state, has the group turn the others
 * off, then updates the graphic and raises the event. When another toggle goes on, the group
 * writes mIsOn directly instead.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/ToggleGroup.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Toggle, Selectable::StaticType()) {
  t.describe("An on/off control, alone or in a ToggleGroup.");
  t.field("graphic", &Toggle::graphic, "Shown while the toggle is on.");
  t.property("isOn", &Toggle::isOn, &Toggle::setIsOn, "The state; setting a new one raises onValueChanged.");
  t.readWrite("group", &Toggle::group, &Toggle::setGroup, "The group it belongs to, or nil.");
  t.method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify, "Sets the state without raising the event.")
      .params("value");
  t.readOnly(
      "onValueChanged", [](const Toggle& c) { return const_cast<ToggleEvent*>(&c.onValueChanged); },
      "Raised with the new state.");
}

ToggleGroup* Toggle::group() const { return mGroup.get(); }

void Toggle::setGroup(ToggleGroup* g) {
  if (ToggleGroup* old = mGroup.get()) old->UnregisterToggle(this);
  mGroup = g;
  if (g) {
    g->RegisterToggle(this);
    // A toggle that joins while on wins: the others go off and raise their events.
    if (mIsOn) g->NotifyToggleOn(this);
  }
}

void Toggle::Set(bool on, bool notify) {
  ToggleGroup* g = mGroup.get();
  // The group's last toggle that is on cannot be switched off.
  if (!on && mIsOn && g && !g->allowSwitchOff) on = true;
  // A refused switch-off ends here too: the graphic is refreshed but no event is raised.
  if (on == mIsOn) return ShowGraphic();
  mIsOn = on;
  const ObjectRef<Toggle> self(this);
  if (on && g) g->NotifyToggleOn(this, notify);
  if (!self) return;  // a listener of another toggle destroyed this one
  ShowGraphic();
  // Comes last, since a listener may destroy this toggle.
  if (notify) onValueChanged.Invoke(on);
}

void Toggle::ShowGraphic() {
  if (Graphic* gr = graphic.get()) gr->setEnabled(mIsOn);
}

void Toggle::OnPointerClick(PointerEventData&) {
  if (IsInteractable()) setIsOn(!mIsOn);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  ShowGraphic();
}

void Toggle::OnDestroy() {
  if (ToggleGroup* g = mGroup.get()) g->UnregisterToggle(this);
}

}  // namespace skiff
