/*
 * Works out a view centre and writes it to two transforms at each late update. ViewCentre starts
 * from the component's own position, takes x and y from the followed target, and lets a confiner
 * adjust the result. LateUpdate moves its own object there, then the main camera if there is one.
 * Without a target the own position is both input and output, so a confined centre is the next
 * frame's starting point.
 */
#include "engine/camera2d/VirtualCamera2D.h"

#include <cmath>

#include "engine/camera2d/Confiner2D.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace skiff {

SKIFF_DEFINE_TYPE(VirtualCamera2D, Behaviour::StaticType()) {
  t.describe("A 2D follow camera that drives the main camera each late update.");
  t.field("follow", &VirtualCamera2D::follow, "The transform followed; nil: the camera stays.");
  t.field("orthographicSize", &VirtualCamera2D::orthographicSize, "Half the visible height in world units.");
  t.method("SetFollow", &VirtualCamera2D::SetFollow, "Follows target from now on.").params("target");
  t.method("SetOrthographicSize", &VirtualCamera2D::SetOrthographicSize, "Sets half the visible height.")
      .params("size");
}

namespace {
bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

Vector2 VirtualCamera2D::ViewCentre() const {
  Vector3 at = transform()->position();
  if (const Transform* target = follow.get()) {
    const Vector3 p = target->position();
    // A target position that is not finite is passed over, and the view stays at its own place.
    if (Finite(p)) at = {p.x, p.y, at.z};
  }
  Vector2 centre = at.xy();
  // The first enabled confiner: a disabled or destroyed one ahead of it
  // must not leave the view unbounded.
  const Confiner2D* confiner = nullptr;
  for (const Confiner2D* c : gameObject()->GetComponents<Confiner2D>())
    if (c->isActiveAndEnabled()) {
      confiner = c;
      break;
    }
  if (confiner) {
    const Camera* cam = Camera::main();
    const float size = std::isfinite(orthographicSize) && orthographicSize > 0 ? orthographicSize
                                                                               : (cam ? cam->orthographicSize : 0.0f);
    const float aspect = cam ? cam->aspect() : 1.0f;
    // Half extents follow from half the height: size 5 at aspect 1.6 gives 8 by 5.
    centre = confiner->Confine(centre, {size * aspect, size});
  }
  return centre;
}

void VirtualCamera2D::LateUpdate() {
  // Read before the own transform is written, because that position is an input.
  const Vector2 centre = ViewCentre();
  Transform* own = transform();
  const Vector3 p = own->position();
  if (Finite(p)) own->setPosition({centre.x, centre.y, p.z});
  Camera* cam = Camera::main();
  if (!cam) return;
  // A size of zero, negative or not finite would turn the projection over
  // or divide by zero: the main camera keeps its own.
  if (std::isfinite(orthographicSize) && orthographicSize > 0) cam->orthographicSize = orthographicSize;
  Transform* ct = cam->transform();
  const Vector3 cp = ct->position();
  ct->setPosition({centre.x, centre.y, Finite(cp) ? cp.z : 0.0f});
}

}  // namespace skiff
