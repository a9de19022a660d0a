#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace skiff {

class Collider2D;

// Keeps the view of the VirtualCamera2D on its object inside the world
// bounds of a collider. On an axis where the view is larger than the
// bounds, the view is centred on them.
class Confiner2D : public Behaviour {
  SKIFF_OBJECT(Confiner2D)
 public:
  ObjectRef<Collider2D> boundingShape2D;

  // `centre` moved so that a view of half extents `half` stays inside the
  // bounds; unchanged without a bounding shape.
  Vector2 Confine(Vector2 centre, Vector2 half) const;
};

}  // namespace skiff
