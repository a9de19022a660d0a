/*
 * Casts a screen point as a ray onto a rect's plane and maps the hit into the rect's local space;
 * the containment test then compares that local point with rect().
 */
#include "engine/ui/RectTransformUtility.h"

namespace skiff {

SKIFF_DEFINE_STATIC_CLASS(RectTransformUtility) {
  t.describe("Screen points against rect transforms.");
  t.staticMethod(
       "RectangleContainsScreenPoint",
       +[](RectTransform* rect, Vector2 p, Camera* cam) {
         return RectTransformUtility::RectangleContainsScreenPoint(rect, p, cam);
       },
       "Whether the screen point, seen through the camera (nil: overlay), falls inside the rect.")
      .params("rect", "screenPoint", "cam");
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              const Camera* cam, Vector2* local) {
  if (!rect) return false;
  const Vector3 pos = rect->position();
  // Without a camera the ray runs along +z, starting one unit before the rect's position.
  const Ray ray = cam ? cam->ScreenPointToRay(screenPoint) : Ray{{screenPoint.x, screenPoint.y, pos.z - 1}, {0, 0, 1}};
  const Plane plane{rect->rotation() * Vector3{0, 0, -1}, pos};
  float distance = 0;
  // An overlay ray starts in front of the plane; let it meet planes behind too.
  if (!plane.Raycast(ray, distance)) {
    const Ray back{ray.origin, -ray.direction};
    // With a camera, a plane behind the ray's origin is a miss; only overlay rays look back.
    if (cam || !plane.Raycast(back, distance)) return false;
    // The sign is flipped because the distance was measured along the reversed ray, while GetPoint
    // below walks the original one.
    distance = -distance;
  }
  if (local) *local = rect->InverseTransformPoint(ray.GetPoint(distance)).xy();
  return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint,
                                                        const Camera* cam) {
  Vector2 local;
  return ScreenPointToLocalPointInRectangle(rect, screenPoint, cam, &local) && rect->rect().Contains(local);
}

}  // namespace skiff
