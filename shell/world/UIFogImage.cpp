/*
 * Lowers the alpha of a private copy of an image's sprite wherever scripts point. Init has to
 * succeed first: it makes the copy, shows it and works out the scale with which Map turns image
 * positions into texture pixels for SetPixel and GetPixelAlpha. Edits go to the copy's pixel
 * memory and are then uploaded with Apply. OnDestroy hands the image its first sprite again.
 */
#include "shell/world/UIFogImage.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Console.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UIFogImage, Behaviour::StaticType()) {
  t.describe("A fog layer over a UI image that scripts clear with a soft round brush.");
  t.field("radius", &UIFogImage::radius, "Inner brush radius in texture pixels: fully cleared.");
  t.field("alpha", &UIFogImage::alpha, "Outer brush radius: the soft edge runs from radius to here.");
  t.method("Init", &UIFogImage::Init, "Takes the image's sprite (first call) and shows a fresh copy of it.");
  t.method("SetPixel", &UIFogImage::SetPixel, "Clears the fog around a point of the image, from its centre.")
      .params("pos");
  t.method("GetPixelAlpha", &UIFogImage::GetPixelAlpha, "The fog's alpha at a point of the image (1 before Init).")
      .params("pos");
  t.method("GetPixels", &UIFogImage::GetPixels, "Every pixel of the fog, rows from the bottom.");
  t.method(
       "SetPixels", +[](UIFogImage& f, std::vector<Color> colors) { f.SetPixels(colors); },
       "Replaces every pixel of the fog (as GetPixels gave them); a wrong count changes nothing.")
      .params("colors");
}

void UIFogImage::Init() {
  // The source sprite is remembered once. After the first call the image shows the copy, and
  // reading it again would make fog that is already cleared the source of the fresh one.
  if (!mIsInit) {
    Image* image = gameObject()->GetComponent<Image>();
    if (!image) {
      if (!mWarned) Console::Warning("UIFogImage " + gameObject()->name() + ": no Image on the object");
      mWarned = true;
      return;
    }
    mImage = image;
    mSprite = image->sprite;
    mIsInit = true;
  }
  Image* image = mImage.get();
  const Sprite* source = mSprite.get();
  if (!image || !source || !mTexture.Make(*source)) {
    // Both failures share mWarned, so an object warns at most once however often scripts call
    // Init.
    if (!mWarned) Console::Warning("UIFogImage " + gameObject()->name() + ": no readable sprite to make the fog from");
    mWarned = true;
    return;
  }
  image->sprite = mTexture.sprite();
  const Rect r = image->rectTransform()->rect();
  // Image units per texture pixel: an image 200 wide over a texture 100 wide gives 2.
  mScale = {r.width / static_cast<float>(mTexture.width()), r.height / static_cast<float>(mTexture.height())};
}

bool UIFogImage::Map(Vector2 pos, int64_t& x, int64_t& y) const {
  if (!mTexture.texture()) return false;
  if (!std::isfinite(mScale.x) || !std::isfinite(mScale.y) || mScale.x == 0 || mScale.y == 0) return false;
  // Positions count from the centre and pixels from the corner, hence the half size. With scale 2
  // and width 100, x = 30 lands on 30 / 2 + 50 = 65. Rounding down keeps a point just left of the
  // texture at -1 instead of pulling it into column 0.
  const double fx = std::floor(double{pos.x} / mScale.x + mTexture.width() * 0.5);
  const double fy = std::floor(double{pos.y} / mScale.y + mTexture.height() * 0.5);
  if (std::isnan(fx) || std::isnan(fy)) return false;
  // Far points stay far (and within 64 bits).
  constexpr double FAR = 1e15;
  // Converting a double outside the 64-bit range is undefined, so the clamp must come before the
  // cast. It also turns an infinite position into a far but usable one.
  x = static_cast<int64_t>(std::clamp(fx, -FAR, FAR));
  y = static_cast<int64_t>(std::clamp(fy, -FAR, FAR));
  return true;
}

void UIFogImage::SetPixel(Vector2 pos) {
  int64_t cx = 0, cy = 0;
  Texture* tex = mTexture.texture();
  // Map fails when there is no copy, so `tex` is known to be non-null from here on.
  if (!Map(pos, cx, cy) || alpha <= 0) return;
  uint8_t* px = tex->EditPixels();
  if (!px) return;
  const int64_t w = tex->width(), h = tex->height();
  const int64_t a = alpha, r = radius;
  // Only the part of the brush's square that lies on the texture is visited.
  const int64_t row0 = std::max<int64_t>(cy - a, 0), row1 = std::min<int64_t>(cy + a - 1, h - 1);
  const int64_t col0 = std::max<int64_t>(cx - a, 0), col1 = std::min<int64_t>(cx + a - 1, w - 1);
  // Starts as an empty range (first above last), which stays empty unless some row really changes.
  int64_t changed0 = h, changed1 = -1;
  for (int64_t row = row0; row <= row1; ++row) {
    const double i = static_cast<double>(row - cy);
    uint8_t* line = px + static_cast<size_t>(row) * static_cast<size_t>(w) * 4;
    bool rowChanged = false;
    for (int64_t col = col0; col <= col1; ++col) {
      const double j = static_cast<double>(col - cx);
      const double m = std::sqrt(i * i + j * j);
      if (m > static_cast<double>(a)) continue;
      uint8_t target;
      if (m < static_cast<double>(r)) {
        target = 0;
      } else if (a == r) {
        // Leaving here also keeps the division below from having a zero divisor. When alpha is
        // smaller than radius this is not reached: the distance test has already cut the disc at
        // alpha, and all of it is cleared.
        continue;  // no soft edge: the rim is left as it is
      } else {
        // With radius 15 and alpha 40, a pixel at distance 25 gets (25 - 15) / 25 = 0.4, an alpha
        // of 102; at distance 40 it gets 255 and so stays as it is.
        const double t = (m - static_cast<double>(r)) / static_cast<double>(a - r);
        target = static_cast<uint8_t>(std::lround(std::clamp(t, 0.0, 1.0) * 255));
      }
      uint8_t& pa = line[static_cast<size_t>(col) * 4 + 3];
      // Where strokes overlap the clearer value wins, so the soft edge of one cannot bring fog
      // back into the middle of another.
      if (pa > target) {
        pa = target;
        rowChanged = true;
      }
    }
    if (rowChanged) {
      changed0 = std::min(changed0, row);
      changed1 = std::max(changed1, row);
    }
  }
  // A stroke over fog that is already clear, or wholly off the texture, costs no upload.
  if (changed1 < changed0) return;
  tex->MarkRowsChanged(static_cast<int>(changed0), static_cast<int>(changed1));
  tex->Apply();
}

float UIFogImage::GetPixelAlpha(Vector2 pos) const {
  int64_t x = 0, y = 0;
  if (!Map(pos, x, y)) return 1;
  const Texture* tex = mTexture.texture();
  x = std::clamp<int64_t>(x, 0, tex->width() - 1);
  y = std::clamp<int64_t>(y, 0, tex->height() - 1);
  return tex->GetPixel(static_cast<int>(x), static_cast<int>(y)).a;
}

std::vector<Color> UIFogImage::GetPixels() const {
  const Texture* tex = mTexture.texture();
  return tex ? tex->GetPixels() : std::vector<Color>{};
}

void UIFogImage::SetPixels(const std::vector<Color>& colors) {
  Texture* tex = mTexture.texture();
  if (!tex || !tex->SetPixels(colors)) return;
  tex->Apply();
}

void UIFogImage::OnDestroy() {
  // The image goes back to the sprite it had rather than to nothing.
  Image* image = mImage.get();
  // The sprite is put back only while the image still shows this copy, so one assigned by other
  // code in the meantime is kept. The comparison needs the copy's sprite, so Clear comes after it.
  if (image && mTexture.sprite() && image->sprite.get() == mTexture.sprite()) image->sprite = mSprite;
  mTexture.Clear();
}

}  // namespace skiff::shell
