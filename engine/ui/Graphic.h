#pragma once
#include "engine/core/RectTransform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderBackend.h"

namespace skiff {

class Canvas;

// Base of everything a canvas draws: a tinted quad filling its object's
// RectTransform. It belongs to the nearest enabled canvas above it (or on
// its own object); without one it draws nothing.
class Graphic : public Behaviour {
  SKIFF_OBJECT(Graphic)
 public:
  Color color;
  bool raycastTarget = true;

  RectTransform* rectTransform() const;
  Canvas* canvas() const;

  // The part of the rect that is drawn, in local space.
  virtual Rect drawRect() const;
  // This frame's draw as `canvas` shows it: screen pixels, or world units
  // for world-space canvases. False when there is nothing to draw.
  bool BuildDraw(DrawItem& out, const Canvas& canvas) const;
  // Whether a screen point, seen through `eventCamera` (null: overlay, where
  // world positions are screen pixels), falls inside the rect.
  bool Raycast(Vector2 screenPoint, const Camera* eventCamera, Vector3* worldHit = nullptr) const;

  void OnCreate() override;

 protected:
  // Texture, uv and text of the draw; false draws nothing.
  virtual bool FillDraw(DrawItem& out) const = 0;
};

}  // namespace skiff
