#pragma once
#include "engine/core/Component.h"

namespace skiff::shell {

// Sizes the main camera so that one art pixel covers ppuScale screen pixels.
class UIPixelPerfectCamera : public Behaviour {
  SKIFF_OBJECT(UIPixelPerfectCamera)
 public:
  int ppuScale = 2;
  int pixelsPerUnit = 32;
  void OnStart() override;
  // The camera's half-height for a screen `height` pixels high.
  double SizeFor(int height) const;
};

}  // namespace skiff::shell
