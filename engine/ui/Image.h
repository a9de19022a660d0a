#pragma once
#include "engine/assets/Sprite.h"
#include "engine/ui/Graphic.h"

namespace skiff {

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

// A sprite in a rect. Without a sprite it is a plain tinted quad.
// Horizontal and vertical fills crop the drawn rect and uv from fillOrigin
// (0: left / bottom, 1: right / top); radial fills are left to the backend.
class Image : public Graphic {
  SKIFF_OBJECT(Image)
 public:
  ObjectRef<Sprite> sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  float fillAmount() const { return mFillAmount; }
  void setFillAmount(float f);  // clamped to 0..1

  // Sizes the rect to the sprite's size in pixels.
  void SetNativeSize();

  Rect drawRect() const override;

 protected:
  bool FillDraw(DrawItem& out) const override;

 private:
  bool LinearFill() const;
  float mFillAmount = 1;
};

}  // namespace skiff
