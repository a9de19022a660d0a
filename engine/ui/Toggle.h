#pragma once
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace skiff {

class ToggleGroup;

// An on/off control: a tap flips it, `graphic` (the check mark) shows
// while it is on. In a group, turning one on turns the others off, and the
// one that is on stays on unless the group allows switching off.
class Toggle : public Selectable, public IPointerClickHandler {
  SKIFF_OBJECT(Toggle)
 public:
  ObjectRef<Graphic> graphic;
  ToggleEvent onValueChanged;

  bool isOn() const { return mIsOn; }
  // Raises onValueChanged when the state changes.
  void setIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  ToggleGroup* group() const;
  void setGroup(ToggleGroup* group);

  void OnPointerClick(PointerEventData& eventData) override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void ShowGraphic();
  bool mIsOn = true;
  ObjectRef<ToggleGroup> mGroup;
};

}  // namespace skiff
