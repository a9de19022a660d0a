#pragma once
#include <vector>

#include "engine/core/Component.h"

namespace skiff {

class Toggle;

// At most one of its toggles is on; with allowSwitchOff off, exactly one
// once any is (the first registered is turned on at start when none is).
class ToggleGroup : public Behaviour {
  SKIFF_OBJECT(ToggleGroup)
 public:
  bool allowSwitchOff = false;

  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  // Turns every toggle off (even when switching off is not allowed).
  void SetAllTogglesOff(bool sendCallback = true);
  void NotifyToggleOn(Toggle* toggle, bool sendCallback = true);
  void RegisterToggle(Toggle* toggle);
  void UnregisterToggle(Toggle* toggle);

  void OnStart() override;

 private:
  std::vector<ObjectRef<Toggle>> mToggles;
};

}  // namespace skiff
