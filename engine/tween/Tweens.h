#pragma once
#include <functional>

#include "engine/core/Math.h"
#include "engine/tween/TweenHandle.h"

namespace skiff {

class CanvasGroup;
class Graphic;
class Object;
class RectTransform;
class SpriteRenderer;

// Starting tweens. Each runs on the engine's TweenScheduler (see there for
// the timing rule) and dies with its target. A null target gives an empty
// handle.
class Tweens {
 public:
  // Alpha of a canvas group.
  static TweenHandle Fade(CanvasGroup* group, float to, float duration);
  // Alpha of a sprite renderer's colour.
  static TweenHandle Fade(SpriteRenderer* renderer, float to, float duration);
  // Alpha of a graphic's colour.
  static TweenHandle Fade(Graphic* graphic, float to, float duration);
  // anchoredPosition of a rect transform.
  static TweenHandle Move(RectTransform* rect, Vector2 to, float duration);
  // Any float; with an `owner` the tween dies with it.
  static TweenHandle To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration,
                        Object* owner = nullptr);
  // Kills every tween of `target`; the number killed.
  static int Kill(Object* target, bool complete = false);
};

}  // namespace skiff
