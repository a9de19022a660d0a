/*
 * Maps points between screen pixels, a -1..1 viewport and world space, and finds the camera a
 * frame is seen through. Screen points go through ToViewport, are scaled to camera space by the
 * view's half height and the aspect, then turned and moved by the transform; WorldToScreenPoint
 * takes the same steps backwards. Nothing is cached: each call reads the current screen size,
 * fields and transform.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Camera, Behaviour::StaticType()) {
  t.describe("A scene camera; screen coordinates are pixels from the bottom-left corner.");
  t.field("orthographic", &Camera::orthographic, "Orthographic (true) or perspective projection.");
  t.field("orthographicSize", &Camera::orthographicSize, "Half the world height an orthographic camera shows.");
  t.field("fieldOfView", &Camera::fieldOfView, "Vertical field of view in degrees, for perspective cameras.");
  t.field("nearClipPlane", &Camera::nearClipPlane, "Distance of the near clipping plane.");
  t.field("farClipPlane", &Camera::farClipPlane, "Distance of the far clipping plane.");
  t.field("depth", &Camera::depth, "Drawing order among cameras.");
  t.field("backgroundColor", &Camera::backgroundColor, "The colour the view is cleared to.");
  t.staticProperty("main", &Camera::main, nullptr, "The first enabled camera tagged \"MainCamera\", or nil.");
  t.readOnly("aspect", &Camera::aspect, "Screen width over height.");
  t.method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint,
           "A screen point (z: distance from the camera) in world space.")
      .params("screen");
  t.method("WorldToScreenPoint", &Camera::WorldToScreenPoint,
           "A world point in screen pixels (z: distance from the camera).")
      .params("world");
}

namespace {
constexpr float DEG_TO_RAD = 3.14159265358979f / 180.0f;

// The conjugate, which is the inverse only while q has unit length.
Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }

Vector3 Normalized(Vector3 v) {
  float m = v.magnitude();
  return m > 1e-12f ? v / m : Vector3{0, 0, 1};
}

// Screen pixels to -1..1 across the screen.
Vector2 ToViewport(Vector2 screen) {
  // At least 1, so that a screen without a size does not divide by zero.
  const float w = static_cast<float>(std::max(1, Screen::width()));
  const float h = static_cast<float>(std::max(1, Screen::height()));
  // On a screen 800 pixels wide, x = 600 gives 600 / 800 * 2 - 1 = 0.5.
  return {screen.x / w * 2 - 1, screen.y / h * 2 - 1};
}

Vector2 FromViewport(Vector2 v) {
  return {(v.x + 1) * 0.5f * static_cast<float>(Screen::width()),
          (v.y + 1) * 0.5f * static_cast<float>(Screen::height())};
}
}  // namespace

Camera* Camera::main() {
  Engine* e = Engine::Instance();
  if (!e) return nullptr;
  // With several tagged cameras the engine's object order decides, so the result can change as
  // objects come and go.
  for (const auto& o : e->sceneObjects()) {
    if (o->space() == ObjectSpace::Template || o->IsDestroyed() || !o->CompareTag("MainCamera")) continue;
    for (Camera* c : o->GetComponents<Camera>())
      if (c->hooksLive() && c->isActiveAndEnabled()) return c;
  }
  return nullptr;
}

float Camera::aspect() const {
  const int h = Screen::height();
  return h > 0 ? static_cast<float>(Screen::width()) / static_cast<float>(h) : 1.0f;
}

// Camera space ignores the transform's scale: x right, y up, z forward.
Ray Camera::ScreenPointToRay(Vector2 screen) const {
  const Vector2 v = ToViewport(screen);
  const Quaternion rot = transform()->rotation();
  const Vector3 pos = transform()->position();
  if (orthographic) {
    // Orthographic rays are parallel: the screen point moves only the origin, which lies on the
    // near plane.
    Vector3 local{v.x * orthographicSize * aspect(), v.y * orthographicSize, nearClipPlane};
    return {pos + rot * local, Normalized(rot * Vector3{0, 0, 1})};
  }
  const float tanHalf = std::tan(fieldOfView * 0.5f * DEG_TO_RAD);
  // Left at z = 1 so that scaling by nearClipPlane lands on the near plane; a normalised direction
  // would fall short of it away from the centre.
  Vector3 dir{v.x * tanHalf * aspect(), v.y * tanHalf, 1};
  return {pos + rot * (dir * nearClipPlane), Normalized(rot * dir)};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  const Vector2 v = ToViewport(screen.xy());
  const float z = screen.z;
  Vector3 local;
  if (orthographic) {
    local = {v.x * orthographicSize * aspect(), v.y * orthographicSize, z};
  } else {
    const float tanHalf = std::tan(fieldOfView * 0.5f * DEG_TO_RAD);
    // The view widens with distance: at 60 degrees and z = 10 the top edge is 0.577 * 10 = 5.77
    // units above the axis. At z = 0 every screen point gives the camera's position.
    local = {v.x * tanHalf * aspect() * z, v.y * tanHalf * z, z};
  }
  return transform()->position() + transform()->rotation() * local;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  const Vector3 local = Inverse(transform()->rotation()) * (world - transform()->position());
  Vector2 v;
  if (orthographic) {
    const float halfH = orthographicSize > 0 ? orthographicSize : 1e-6f;
    v = {local.x / (halfH * aspect()), local.y / halfH};
  } else {
    const float tanHalf = std::tan(fieldOfView * 0.5f * DEG_TO_RAD);
    // A point level with the camera gets a tiny depth to divide by. One behind it keeps its
    // negative z and lands mirrored, which callers can tell from the z returned.
    const float z = std::fabs(local.z) > 1e-6f ? local.z : 1e-6f;
    v = {local.x / (z * tanHalf * aspect()), local.y / (z * tanHalf)};
  }
  const Vector2 s = FromViewport(v);
  return {s.x, s.y, local.z};
}

}  // namespace skiff
