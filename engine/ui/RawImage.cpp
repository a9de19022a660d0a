#include "engine/ui/RawImage.h"

#include <cmath>

namespace skiff {

SKIFF_DEFINE_TYPE(RawImage, Graphic::StaticType()) {
  t.field("texture", &RawImage::texture);
  t.field("uvRect", &RawImage::uvRect);
}

void RawImage::SetNativeSize() {
  const Texture* tex = texture.get();
  RectTransform* rt = rectTransform();
  if (!tex || !rt) return;
  rt->setSizeDelta({std::round(static_cast<float>(tex->width()) * uvRect.width),
                    std::round(static_cast<float>(tex->height()) * uvRect.height)});
}

bool RawImage::FillDraw(DrawItem& out) const {
  out.texture = texture;
  out.uv = uvRect;
  return true;
}

}  // namespace skiff
