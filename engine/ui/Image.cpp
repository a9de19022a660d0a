#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace skiff {

SKIFF_DEFINE_TYPE(Image, Graphic::StaticType()) {
  t.describe("A sprite in a rect; without a sprite a plain tinted quad.");
  t.field("sprite", &Image::sprite, "The sprite shown.");
  t.field("type", &Image::type, "An ImageType value.");
  t.field("fillMethod", &Image::fillMethod, "A FillMethod value, for the Filled type.");
  t.field("fillOrigin", &Image::fillOrigin, "Where a linear fill starts: 0 left / bottom, 1 right / top.");
  t.field("fillClockwise", &Image::fillClockwise, "The direction of radial fills.");
  t.field("preserveAspect", &Image::preserveAspect, "Keeps the sprite's aspect ratio in the rect.");
  t.property("fillAmount", &Image::fillAmount, &Image::setFillAmount, "How much of a filled image shows, 0 to 1.");
  t.method("SetNativeSize", &Image::SetNativeSize, "Sizes the rect to the sprite's size in pixels.");
}

void Image::setFillAmount(float f) { mFillAmount = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f); }

void Image::SetNativeSize() {
  const Sprite* s = sprite.get();
  RectTransform* rt = rectTransform();
  if (s && rt) rt->setSizeDelta(s->rect.size());
}

bool Image::LinearFill() const {
  return type == ImageType::Filled && (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical);
}

Rect Image::drawRect() const {
  Rect r = Graphic::drawRect();
  const Sprite* s = sprite.get();
  const bool aspect = preserveAspect && (type == ImageType::Simple || type == ImageType::Filled);
  if (s && aspect && s->rect.width > 0 && s->rect.height > 0 && r.width > 0 && r.height > 0) {
    // Shrink one side, keeping the pivot where it was.
    const Vector2 pivot = rectTransform()->pivot();
    const float spriteAspect = s->rect.width / s->rect.height;
    if (spriteAspect > r.width / r.height) {
      const float h = r.width / spriteAspect;
      r.y += (r.height - h) * pivot.y;
      r.height = h;
    } else {
      const float w = r.height * spriteAspect;
      r.x += (r.width - w) * pivot.x;
      r.width = w;
    }
  }
  if (LinearFill()) {
    if (fillMethod == FillMethod::Horizontal) {
      if (fillOrigin == 1) r.x += r.width * (1 - mFillAmount);
      r.width *= mFillAmount;
    } else {
      if (fillOrigin == 1) r.y += r.height * (1 - mFillAmount);
      r.height *= mFillAmount;
    }
  }
  return r;
}

bool Image::FillDraw(DrawItem& out) const {
  if (type == ImageType::Filled && mFillAmount <= 0) return false;
  if (const Sprite* s = sprite.get()) {
    out.texture = s->texture;
    out.uv = s->uv();
  }
  if (LinearFill()) {
    Rect& uv = out.uv;
    if (fillMethod == FillMethod::Horizontal) {
      if (fillOrigin == 1) uv.x += uv.width * (1 - mFillAmount);
      uv.width *= mFillAmount;
    } else {
      if (fillOrigin == 1) uv.y += uv.height * (1 - mFillAmount);
      uv.height *= mFillAmount;
    }
  }
  return true;
}

}  // namespace skiff
