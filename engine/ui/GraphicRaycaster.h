#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace skiff {

class Canvas;
class Graphic;

struct RaycastResult {
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;  // the canvas drawing it
  Vector3 worldPosition;     // where the point meets the graphic
  int sortingOrder = 0;      // the order the graphic draws at
  int depth = 0;             // place in drawing order; higher is on top
};

// Finds the graphics of the canvas beside it under a screen point. It also
// answers for nested canvases that have no raycaster of their own.
class GraphicRaycaster : public Behaviour {
  SKIFF_OBJECT(GraphicRaycaster)
 public:
  // Graphics under the point that take raycasts, topmost first: enabled,
  // raycastTarget, not under a group that stops raycasts.
  std::vector<RaycastResult> Raycast(Vector2 screenPoint) const;
  // The same over every enabled raycaster, topmost first.
  static std::vector<RaycastResult> RaycastAll(Vector2 screenPoint);

  Canvas* canvas() const;
  // The enabled raycaster answering for graphics drawn by `c`, or null.
  static GraphicRaycaster* OwnerOf(const Canvas* c);

 private:
  static std::vector<RaycastResult> Cast(Vector2 screenPoint, const GraphicRaycaster* only);
};

}  // namespace skiff
