/*
 * Turns a pointer click into an onClick event, dropping it when the state inherited from
 * Selectable says not interactable.
 */
#include "engine/ui/Button.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Button, Selectable::StaticType()) {
  t.describe("A control that reports taps.");
  t.readOnly(
      "onClick", [](const Button& b) { return const_cast<ButtonClickedEvent*>(&b.onClick); },
      "Raised by a tap while interactable.");
}

void Button::OnPointerClick(PointerEventData&) {
  if (IsInteractable()) onClick.Invoke();
}

}  // namespace skiff
