#pragma once
#include "engine/assets/Texture.h"
#include "engine/ui/Graphic.h"

namespace skiff {

// A texture, or a part of it given in uv fractions, in a rect.
class RawImage : public Graphic {
  SKIFF_OBJECT(RawImage)
 public:
  ObjectRef<Texture> texture;
  Rect uvRect{0, 0, 1, 1};

  // Sizes the rect to the shown part of the texture, in pixels.
  void SetNativeSize();

 protected:
  bool FillDraw(DrawItem& out) const override;
};

}  // namespace skiff
