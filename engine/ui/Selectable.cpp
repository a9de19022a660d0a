/*
 * Works out a control's state from its pointer flags, its own switches and the canvas groups
 * above, and multiplies that state's tint into the target graphic's colour. The pointer handlers
 * change a flag and leave the colour to UpdateTint. That method keeps the untinted colour in mBase
 * and its own result in mApplied, so it can tell its tint from a colour set by other code.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Selectable, Behaviour::StaticType()) {
  t.describe("Base of the controls: takes input or not, and tints its target graphic by state.");
  t.field("targetGraphic", &Selectable::targetGraphic, "The graphic the state tint goes to.");
  t.field("normalColor", &Selectable::normalColor, "The tint when idle.");
  t.field("highlightedColor", &Selectable::highlightedColor, "The tint while a pointer is over it.");
  t.field("pressedColor", &Selectable::pressedColor, "The tint while pressed.");
  t.field("disabledColor", &Selectable::disabledColor, "The tint when it takes no input.");
  t.property("interactable", &Selectable::interactable, &Selectable::setInteractable, "Whether it takes input.");
  t.method("IsInteractable", &Selectable::IsInteractable,
           "Interactable, active and not turned off by a canvas group above.");
}

void Selectable::OnCreate() {
  // A graphic assigned beforehand is kept.
  if (!targetGraphic) targetGraphic = gameObject()->GetComponent<Graphic>();
}

void Selectable::setTargetGraphic(Graphic* g) {
  // Gives the colour back only while the old graphic still shows the last tint; a colour set since
  // then stays.
  if (Graphic* old = targetGraphic.get(); old && mTinted && old->color == mApplied) old->color = mBase;
  targetGraphic = g;
  // Makes UpdateTint read mBase from the new graphic instead of using the old one's.
  mTinted = false;
  UpdateTint();
}

void Selectable::setInteractable(bool on) {
  if (mInteractable == on) return;
  mInteractable = on;
  // m_hovered is kept, so a control turned on again under the pointer shows as highlighted.
  if (!on) m_pressed = false;
  UpdateTint();
}

bool Selectable::IsInteractable() const {
  return mInteractable && enabled() && gameObject()->activeInHierarchy() &&
         CanvasGroup::Interactable(gameObject()->transform());
}

// The order decides: disabled wins over pressed, and pressed over highlighted.
SelectionState Selectable::currentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (m_pressed) return SelectionState::Pressed;
  if (m_hovered) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::UpdateTint() {
  const SelectionState s = currentSelectionState();
  Graphic* g = targetGraphic.get();
  if (!g) return;
  Color tint = normalColor;
  if (s == SelectionState::Highlighted) tint = highlightedColor;
  if (s == SelectionState::Pressed) tint = pressedColor;
  if (s == SelectionState::Disabled) tint = disabledColor;
  // The graphic's own colour times the tint; a colour given to the graphic
  // from code since the last tint becomes its own colour.
  if (!mTinted || g->color != mApplied)
    mBase = g->color;
  else if (s == mShown && tint == mShownColor)
    return;
  mShown = s;
  mShownColor = tint;
  mTinted = true;
  // Always starts from mBase: 0.5 under a 0.78 tint gives 0.39, and the next tint multiplies 0.5
  // again, not 0.39.
  mApplied = Color{mBase.r * tint.r, mBase.g * tint.g, mBase.b * tint.b, mBase.a * tint.a};
  g->color = mApplied;
}

void Selectable::OnEnable() { UpdateTint(); }

// Colours set after the component was added show from the first frame.
void Selectable::OnStart() { UpdateTint(); }

// Leaves the colour alone; OnEnable tints again with both flags cleared.
void Selectable::OnDisable() { m_pressed = m_hovered = false; }

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  m_pressed = true;
  UpdateTint();
}

// Has no IsInteractable check, so a release still clears the press on a control turned off
// meanwhile.
void Selectable::OnPointerUp(PointerEventData&) {
  m_pressed = false;
  UpdateTint();
}

void Selectable::OnPointerEnter(PointerEventData&) {
  m_hovered = true;
  UpdateTint();
}

void Selectable::OnPointerExit(PointerEventData&) {
  m_hovered = false;
  UpdateTint();
}

}  // namespace skiff
