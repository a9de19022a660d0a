/*
 * Scrolls a rect by adding speed times frame time to its anchored position in Update, then folding
 * each axis back by whole sizes. The size is read once in OnStart, so a later resize doesn't
 * change the wrap.
 */
#include "shell/ui/UIInfiniteScroller.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UIInfiniteScroller, Behaviour::StaticType()) {
  t.describe("Moves its rect at a constant speed and wraps it by its own size, for endless backgrounds.");
  t.field("speed", &UIInfiniteScroller::speed, "UI units a second: x leftward, y upward.");
  t.method("Play", &UIInfiniteScroller::Play, "Starts the movement (enables the component).");
  t.method("Stop", &UIInfiniteScroller::Stop, "Stops the movement (disables the component).");
}

namespace {
// Back within [-size, size] by whole sizes.
float Wrap(float v, float size) {
  if (!(size > 0) || !std::isfinite(size) || !std::isfinite(v)) return v;
  // With size 100, v = -250 is 1.5 sizes too low; rounded up to 2, it becomes -50.
  if (v < -size) return v + size * std::ceil((-size - v) / size);
  if (v > size) return v - size * std::ceil((v - size) / size);
  return v;
}
}  // namespace

void UIInfiniteScroller::OnStart() {
  mRect = gameObject()->rectTransform();
  if (RectTransform* r = mRect.get()) mSize = r->rect().size();
}

void UIInfiniteScroller::Update() {
  RectTransform* r = mRect.get();
  if (!r) return;
  const float dt = Time::deltaTime();
  Vector2 p = r->anchoredPosition();
  // Subtracted because a positive speed.x means leftward.
  p.x = Wrap(p.x - speed.x * dt, std::fabs(mSize.x));
  p.y = Wrap(p.y + speed.y * dt, std::fabs(mSize.y));
  // A position that isn't finite is dropped, so the rect keeps its last good one.
  if (std::isfinite(p.x) && std::isfinite(p.y)) r->setAnchoredPosition(p);
}

}  // namespace skiff::shell
