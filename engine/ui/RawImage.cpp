/*
 * Shows a texture cropped by uvRect, handing both to the draw item, and can size its rect from the
 * same uvRect.
 */
#include "engine/ui/RawImage.h"

#include <cmath>

namespace skiff {

SKIFF_DEFINE_TYPE(RawImage, Graphic::StaticType()) {
  t.describe("A texture, or a part of it, in a rect.");
  t.field("texture", &RawImage::texture, "The texture shown.");
  t.field("uvRect", &RawImage::uvRect, "The part shown, in fractions of the texture.");
  t.method("SetNativeSize", &RawImage::SetNativeSize, "Sizes the rect to the shown part of the texture, in pixels.");
}

void RawImage::SetNativeSize() {
  const Texture* tex = texture.get();
  RectTransform* rt = rectTransform();
  if (!tex || !rt) return;
  // A 256 x 128 texture with a uvRect 0.5 wide and 1 high gives 128 x 128.
  rt->setSizeDelta({std::round(static_cast<float>(tex->width()) * uvRect.width),
                    std::round(static_cast<float>(tex->height()) * uvRect.height)});
}

bool RawImage::FillDraw(DrawItem& out) const {
  out.texture = texture;
  out.uv = uvRect;
  return true;
}

}  // namespace skiff
