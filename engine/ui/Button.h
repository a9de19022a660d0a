#pragma once
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace skiff {

// A tap on an interactable button raises onClick.
class Button : public Selectable, public IPointerClickHandler {
  SKIFF_OBJECT(Button)
 public:
  ButtonClickedEvent onClick;
  void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace skiff
