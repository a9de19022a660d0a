#pragma once
#include "engine/core/Component.h"
#include "engine/core/RectTransform.h"

namespace skiff::shell {

// Moves its rect at a constant speed (x leftward, y upward, UI units a
// second of game time) and wraps it by whole multiples of its own size, in
// either direction, so that a background laid out to repeat at its size
// scrolls without end. A size of 0 on an axis never wraps it.
class UIInfiniteScroller : public Behaviour {
  SKIFF_OBJECT(UIInfiniteScroller)
 public:
  Vector2 speed;

  void Play() { setEnabled(true); }
  void Stop() { setEnabled(false); }

  void OnStart() override;
  void Update() override;

 private:
  ObjectRef<RectTransform> mRect;
  Vector2 mSize;
};

}  // namespace skiff::shell
