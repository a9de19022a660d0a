#pragma once
#include "engine/core/Component.h"
#include "engine/core/RectTransform.h"
#include "engine/lua/LuaFunction.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/PointerEventData.h"

namespace skiff::shell {

// Drags on its UI element, forwarded to the scripts: onBeginDrag(go, e),
// onDrag(go, e, point), onEndDrag(go, e), onDrop(go, e). The point is the
// pointer in the local space of the parent's rect transform, which is
// looked up on the first drag movement and kept while it lives.
class DragListener : public Behaviour,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler {
  SKIFF_OBJECT(DragListener)
 public:
  LuaFunction onBeginDrag;
  LuaFunction onDrag;
  LuaFunction onEndDrag;
  LuaFunction onDrop;

  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;
  void OnDrop(PointerEventData& eventData) override;
  // Gives back every handle.
  void OnDestroy() override;

  // The parent the points are measured in (null until found, and once it
  // is destroyed) and the last point reported.
  RectTransform* parent() const { return mParent.get(); }
  Vector2 pos() const { return mPos; }

 private:
  ObjectRef<RectTransform> mParent;
  Vector2 mPos;
};

}  // namespace skiff::shell
