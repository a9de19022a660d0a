/*
 * Builds tweens by wrapping a property in a getter and a setter over Vector4 and handing both to
 * the scheduler. Scalar serves the Fade overloads and carries its float in x; Move carries a
 * position in x and y; To takes the caller's own functions. Each returns a handle to the new
 * tween, or an empty one when there is no engine or the input is refused.
 */
#include "engine/tween/Tweens.h"

#include "engine/core/Console.h"
#include "engine/core/RectTransform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/TweenScheduler.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace skiff {
namespace {

TweenScheduler* Scheduler(const char* what, const void* target) {
  Engine* e = Engine::Instance();
  if (!e) return nullptr;
  // A missing target is reported by name, while a missing engine is passed over silently.
  if (!target) {
    Console::Warning(std::string("Tweens.") + what + ": no target");
    return nullptr;
  }
  return &e->System<TweenScheduler>();
}

// Setters look the target up again: the scheduler only calls them while it
// lives, but a handle beats a raw pointer kept in a closure.
template <class T, class Get, class Set>
TweenHandle Scalar(const char* what, T* target, float to, float duration, Get get, Set set) {
  TweenScheduler* s = Scheduler(what, target);
  if (!s) return {};
  // The closures copy this reference, since they outlive the call. If the object is gone, the
  // getter gives 0 and the setter does nothing.
  ObjectRef<T> ref(target);
  return TweenHandle(s->Add(
      target, 1,
      [ref, get] {
        T* t = ref.get();
        return Vector4{t ? get(*t) : 0.0f, 0, 0, 0};
      },
      [ref, set](const Vector4& v) {
        if (T* t = ref.get()) set(*t, v.x);
      },
      {to, 0, 0, 0}, duration));
}

}  // namespace

TweenHandle Tweens::Fade(CanvasGroup* group, float to, float duration) {
  return Scalar(
      "Fade", group, to, duration, [](CanvasGroup& g) { return g.alpha(); },
      [](CanvasGroup& g, float a) { g.setAlpha(a); });
}

TweenHandle Tweens::Fade(SpriteRenderer* renderer, float to, float duration) {
  // Only alpha is written each frame, so other code can change red, green and blue during the
  // fade.
  return Scalar(
      "Fade", renderer, to, duration, [](SpriteRenderer& r) { return r.color.a; },
      [](SpriteRenderer& r, float a) { r.color.a = a; });
}

TweenHandle Tweens::Fade(Graphic* graphic, float to, float duration) {
  return Scalar(
      "Fade", graphic, to, duration, [](Graphic& g) { return g.color.a; }, [](Graphic& g, float a) { g.color.a = a; });
}

TweenHandle Tweens::Move(RectTransform* rect, Vector2 to, float duration) {
  TweenScheduler* s = Scheduler("Move", rect);
  if (!s) return {};
  ObjectRef<RectTransform> ref(rect);
  return TweenHandle(s->Add(
      rect, 2,
      [ref] {
        RectTransform* r = ref.get();
        Vector2 p = r ? r->anchoredPosition() : Vector2{};
        return Vector4{p.x, p.y, 0, 0};
      },
      [ref](const Vector4& v) {
        // Both axes are written each frame, so a position set elsewhere during the run is
        // overwritten.
        if (RectTransform* r = ref.get()) r->setAnchoredPosition({v.x, v.y});
      },
      {to.x, to.y, 0, 0}, duration));
}

TweenHandle Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration,
                       Object* owner) {
  Engine* e = Engine::Instance();
  if (!e) return {};
  if (!getter || !setter) {
    Console::Warning("Tweens.To: missing getter or setter");
    return {};
  }
  // `owner` may be null: the tween then runs until it ends or is killed, so whatever the functions
  // capture has to last that long.
  return TweenHandle(e->System<TweenScheduler>().Add(
      owner, 1,
      [getter = std::move(getter)] {
        return Vector4{getter(), 0, 0, 0};
      },
      [setter = std::move(setter)](const Vector4& v) { setter(v.x); }, {to, 0, 0, 0}, duration));
}

int Tweens::Kill(Object* target, bool complete) {
  Engine* e = Engine::Instance();
  // A null target matches nothing here, so tweens made without an owner are stopped through their
  // handles.
  if (!e || !target) return 0;
  return e->System<TweenScheduler>().KillAll(target, complete);
}

}  // namespace skiff
