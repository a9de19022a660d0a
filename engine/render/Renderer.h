#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/render/RenderBackend.h"

namespace skiff {

// Base of everything drawn in the world. Enabled renderers on active
// objects draw each frame, ordered by sorting layer, then sortingOrder,
// then distance along +z (farther first).
class Renderer : public Behaviour {
  SKIFF_OBJECT(Renderer)
 public:
  int sortingOrder = 0;
  std::string sortingLayerName = "Default";

  // Fills this frame's draw; false when there is nothing to draw.
  virtual bool BuildDraw(DrawItem& out) const = 0;
  // World-space bounds of what it draws.
  virtual Rect bounds() const = 0;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace skiff
