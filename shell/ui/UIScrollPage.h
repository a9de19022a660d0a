#pragma once
#include <cstdint>
#include <functional>

#include "engine/core/Component.h"
#include "engine/tween/TweenHandle.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/ScrollView.h"

namespace skiff::shell {

// Turns a horizontal scroll view into a pager: a swipe longer than
// nextPageThreshold moves one page with a short animation, a shorter one
// springs back. Pages are as wide as this object's rect (plus offset);
// there is at least one. A drag, a page move or MoveToPage stops the
// animation that runs.
class UIScrollPage : public Behaviour, public IBeginDragHandler, public IEndDragHandler {
  SKIFF_OBJECT(UIScrollPage)
 public:
  ObjectRef<ScrollView> target;
  int32_t currentPage = 1;
  float nextPageThreshold = 100;
  float springStrength = 0.3f;  // seconds of every page animation
  float offset = 0;
  bool isAbsolute = false;
  std::function<void()> onBegin;
  std::function<void()> onEnd;
  std::function<void(int32_t)> onFinish;

  int PageCount() const;
  void MoveToPage(int32_t page);

  void OnBeginDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  RectTransform* Content() const;
  void PageDown();
  void PageUp();
  void Animate();
  void Finish(int32_t page);

  Vector3 position;
  Vector2 startPosition;
  float viewWidth = 0;
  TweenHandle mTween;
};

}  // namespace skiff::shell
