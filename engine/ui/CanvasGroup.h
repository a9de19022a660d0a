#pragma once
#include "engine/core/Component.h"

namespace skiff {

// Fades and gates a whole subtree. Alphas of enabled groups multiply down
// the hierarchy; a group with ignoreParentGroups stops the walk upward.
class CanvasGroup : public Behaviour {
  SKIFF_OBJECT(CanvasGroup)
 public:
  float alpha() const { return mAlpha; }
  void setAlpha(float a);  // clamped to 0..1
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // The product of the group alphas at and above `t`.
  static float EffectiveAlpha(const Transform* t);
  // False when a group at or above `t` turns it off.
  static bool Interactable(const Transform* t);
  static bool BlocksRaycasts(const Transform* t);

 private:
  float mAlpha = 1;
};

}  // namespace skiff
