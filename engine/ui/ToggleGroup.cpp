/*
 * Holds references to the member toggles, which read as null once a toggle is destroyed, and turns
 * the others off when one goes on. Toggle::setGroup adds members, and Toggle::Set calls
 * NotifyToggleOn after storing its own state, so two toggles can be on until that loop is done.
 * Listeners run inside these loops and may change the membership.
 */
#include "engine/ui/ToggleGroup.h"

#include <algorithm>

#include "engine/ui/Toggle.h"

namespace skiff {

SKIFF_DEFINE_TYPE(ToggleGroup, Behaviour::StaticType()) {
  t.describe("Keeps at most one of its toggles on.");
  t.field("allowSwitchOff", &ToggleGroup::allowSwitchOff, "Whether the toggle that is on may be switched off.");
  t.method("AnyTogglesOn", &ToggleGroup::AnyTogglesOn, "Whether a toggle of the group is on.");
  t.method("SetAllTogglesOff", &ToggleGroup::SetAllTogglesOff, "Turns every toggle of the group off.")
      .params("sendCallback");
  t.method("NotifyToggleOn", &ToggleGroup::NotifyToggleOn, "Turns the other toggles off.")
      .params("toggle", "sendCallback");
  t.method("RegisterToggle", &ToggleGroup::RegisterToggle, "Adds a toggle.").params("toggle");
  t.method("UnregisterToggle", &ToggleGroup::UnregisterToggle, "Removes a toggle.").params("toggle");
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  // Goes by the state alone, so a disabled toggle that is on counts too.
  for (const auto& r : mToggles)
    if (Toggle* t = r.get(); t && t->isOn()) out.push_back(t);
  return out;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
  const bool keep = allowSwitchOff;
  // Without this, Toggle::Set would turn the request back to on; the old value returns after the
  // loop.
  allowSwitchOff = true;
  for (const auto& r : std::vector<ObjectRef<Toggle>>(mToggles))
    if (Toggle* t = r.get()) t->Set(false, sendCallback);
  allowSwitchOff = keep;
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool sendCallback) {
  if (!toggle) return;
  // Loops over a copy, as a listener may register or unregister toggles and invalidate iterators
  // into mToggles.
  for (const auto& r : std::vector<ObjectRef<Toggle>>(mToggles)) {
    Toggle* t = r.get();
    if (!t || t == toggle || !t->isOn()) continue;
    // Written directly, because Set would refuse to switch it off while allowSwitchOff is false.
    t->mIsOn = false;
    t->ShowGraphic();
    if (sendCallback) t->onValueChanged.Invoke(false);
  }
}

void ToggleGroup::RegisterToggle(Toggle* toggle) {
  if (!toggle) return;
  std::erase_if(mToggles, [](const ObjectRef<Toggle>& r) { return !r; });
  if (std::find(mToggles.begin(), mToggles.end(), ObjectRef<Toggle>(toggle)) == mToggles.end())
    mToggles.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
  std::erase_if(mToggles, [&](const ObjectRef<Toggle>& r) { return !r || r.get() == toggle; });
}

void ToggleGroup::OnStart() {
  if (allowSwitchOff || AnyTogglesOn()) return;
  // Returning after the first live toggle also means the loop never resumes on a list its
  // listeners may have changed.
  for (const auto& r : mToggles)
    if (Toggle* t = r.get()) return t->setIsOn(true);
}

}  // namespace skiff
