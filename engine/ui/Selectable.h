#pragma once
#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"

namespace skiff {

enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

// Base of the controls: whether it takes input, and the tint its target
// graphic shows for its state: the graphic's own colour times the state's
// colour (normal is white: the graphic as authored).
// Pressed while a pointer that went down on it is held, highlighted while
// a pointer is over it, disabled when not interactable or a canvas group
// above turns interaction off. No frame hook: the tint follows its own
// events (pointers, enabling, starting, interactable), so a canvas group switched
// off shows at the next of them (or UpdateTint); input is refused at once.
class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
  SKIFF_OBJECT(Selectable)
 public:
  ObjectRef<Graphic> targetGraphic;
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  bool interactable() const { return mInteractable; }
  void setInteractable(bool on);
  // Interactable, enabled, active and not turned off by a canvas group.
  bool IsInteractable() const;
  SelectionState currentSelectionState() const;
  // Moves the tint to another graphic; the old one gets its own colour back.
  void setTargetGraphic(Graphic* g);
  // Applies the state's tint now (tests and state changes made from code).
  void UpdateTint();

  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;
  void OnDisable() override;
  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnPointerEnter(PointerEventData& eventData) override;
  void OnPointerExit(PointerEventData& eventData) override;

 protected:
  bool m_pressed = false;
  bool m_hovered = false;

 private:
  bool mInteractable = true;
  SelectionState mShown = SelectionState::Normal;
  Color mShownColor;
  Color mBase;     // the graphic's own colour
  Color mApplied;  // what the last tint gave it
  bool mTinted = false;
};

}  // namespace skiff
