#pragma once
#include "engine/core/Transform.h"

namespace skiff {

// The anchor model of UI layout. Anchors are fractions of the parent's rect;
// the pivot is a fraction of this rect; anchoredPosition places the pivot
// relative to the anchor reference point; sizeDelta is the size beyond the
// anchors' span. offsetMin/offsetMax are the lower-left and upper-right
// corners relative to their anchors.
class RectTransform : public Transform {
  SKIFF_OBJECT(RectTransform)
 public:
  Vector2 anchorMin() const { return mAnchorMin; }
  void setAnchorMin(Vector2 v) { mAnchorMin = v; }
  Vector2 anchorMax() const { return mAnchorMax; }
  void setAnchorMax(Vector2 v) { mAnchorMax = v; }
  Vector2 pivot() const { return mPivot; }
  void setPivot(Vector2 v) { mPivot = v; }
  Vector2 anchoredPosition() const { return mAnchoredPosition; }
  void setAnchoredPosition(Vector2 v) { mAnchoredPosition = v; }
  Vector2 sizeDelta() const { return mSizeDelta; }
  void setSizeDelta(Vector2 v) { mSizeDelta = v; }

  Vector2 offsetMin() const;
  void setOffsetMin(Vector2 v);
  Vector2 offsetMax() const;
  void setOffsetMax(Vector2 v);

  // This rect in its own local space (origin at the pivot).
  Rect rect() const;
  // The parent's rect in the parent's local space; empty at the origin when
  // the parent is not a rect transform.
  Rect parentRect() const;

  Vector3 localPosition() const override;
  void setLocalPosition(Vector3 p) override;

  // World corners: bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(Vector3 out[4]) const;
  void SetSizeWithCurrentAnchors(int axis, float size);

 private:
  Vector2 AnchorReference() const;
  Vector2 mAnchorMin{0.5f, 0.5f};
  Vector2 mAnchorMax{0.5f, 0.5f};
  Vector2 mPivot{0.5f, 0.5f};
  Vector2 mAnchoredPosition;
  Vector2 mSizeDelta{100, 100};
};

}  // namespace skiff
