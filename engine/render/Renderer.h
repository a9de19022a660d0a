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
  // A renderer drawing from several textures fills one draw per texture:
  // parts 0 to drawParts() - 1 in drawing order, each like BuildDraw (false
  // skips that part).
  virtual int drawParts() const { return 1; }
  virtual bool BuildDrawPart(DrawItem& out, int part) const { return part == 0 && BuildDraw(out); }
  // World-space bounds of what it draws.
  virtual Rect bounds() const = 0;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace skiff
