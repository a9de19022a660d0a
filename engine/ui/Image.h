#pragma once
#include "engine/assets/Sprite.h"
#include "engine/ui/Graphic.h"

namespace skiff {

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

// A sprite in a rect. Without a sprite it is a plain tinted quad.
// Sliced (and Tiled, drawn the same way) keeps the sprite's border at its
// size in pixels and stretches the middle; borders wider than the rect
// shrink to fit. Horizontal and vertical fills crop the drawn rect and uv
// from fillOrigin (0: left / bottom, 1: right / top); radial fills sweep a
// wedge of fillAmount turns around the centre (360), a corner (90:
// fillOrigin 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right) or an
// edge's middle (180: 0 bottom, 1 left, 2 top, 3 right).
class Image : public Graphic {
  SKIFF_OBJECT(Image)
 public:
  ObjectRef<Sprite> sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;
  bool fillCenter = true;  // sliced: draw the middle part

  float fillAmount() const { return mFillAmount; }
  void setFillAmount(float f);  // clamped to 0..1

  // Sizes the rect to the sprite's size in pixels.
  void SetNativeSize();

  Rect drawRect() const override;

 protected:
  bool FillDraw(DrawItem& out) const override;
  void OnPopulateMesh(VertexHelper& vh, const DrawItem& draw, const Canvas& canvas) const override;

 private:
  bool LinearFill() const;
  void SlicedMesh(VertexHelper& vh, const Sprite& s, Color32 c) const;
  void RadialMesh(VertexHelper& vh, Rect uv, Color32 c) const;
  float mFillAmount = 1;
};

}  // namespace skiff
