/*
 * Erases a card's cover under a held pointer and measures how much has gone. OnStart takes the
 * image and its sprite, and Reset makes the working copy and the counted area. Press and Release
 * only switch mIsDown; Update looks the pointer up each frame, maps it to a texture pixel and
 * hands it to Brush, which clears, counts and may finish the card. Script callbacks go through
 * Notify, because they may destroy the component.
 */
#include "shell/world/UIScrapeImage.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransformUtility.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UIScrapeImage, Behaviour::StaticType()) {
  t.describe("A scratch-off card: the held pointer clears its cover; onFinish once enough is clear.");
  t.field("padding", &UIScrapeImage::padding, "Margins of the texture that do not count towards the cleared share.");
  t.field("radius", &UIScrapeImage::radius, "Brush radius in texture pixels.");
  t.field("percent", &UIScrapeImage::percent, "Share of the counted area (0 to 1) at which onFinish fires.");
  t.field("onStart", &UIScrapeImage::onStart, "Called on every press on the card.");
  t.field("onFinish", &UIScrapeImage::onFinish, "Called once the cleared share reaches percent; the card then stops.");
  t.method("Reset", &UIScrapeImage::Reset, "Brings back the full cover, ready to scratch.");
  // Without event data the mouse is meant.
  t.method(
       "OnPointerDown", +[](UIScrapeImage& s, PointerEventData* d) { s.Press(d ? d->pointerId : -1); },
       "Starts scratching under the pointer.")
      .params("eventData");
  t.method(
       "OnPointerUp", +[](UIScrapeImage& s, PointerEventData* d) { d ? s.OnPointerUp(*d) : s.Release(); },
       "Stops scratching.")
      .params("eventData");
}

void UIScrapeImage::OnStart() {
  if (Image* image = gameObject()->GetComponent<Image>()) {
    mImage = image;
    // Taken before Reset puts the copy on the image, so that later resets start again from the
    // full cover.
    mSprite = image->sprite;
  }
  mInteraction = {};
  Reset();
}

void UIScrapeImage::Reset() {
  Image* image = mImage.get();
  const Sprite* source = mSprite.get();
  if (!image || !source || !mTexture.Make(*source)) {
    if (!mWarned) Console::Warning("UIScrapeImage " + gameObject()->name() + ": no image with a readable sprite");
    mWarned = true;
    return;
  }
  image->sprite = mTexture.sprite();
  mChangePixels = 0;
  // Rows run from the bottom, so the bottom margin is where the area starts.
  const int64_t w = mTexture.width(), h = mTexture.height();
  // A negative margin counts as 0 and so cannot push the area past the texture. On a 100 by 80
  // texture, margins of 10 left, 10 right, 5 top and 15 bottom leave 80 by 60 pixels at (10, 15),
  // a total of 4800.
  const int64_t left = std::max(padding.left, 0), right = std::max(padding.right, 0);
  const int64_t top = std::max(padding.top, 0), bottom = std::max(padding.bottom, 0);
  const int64_t aw = std::max<int64_t>(0, w - left - right), ah = std::max<int64_t>(0, h - top - bottom);
  mInteraction = {static_cast<float>(left), static_cast<float>(bottom), static_cast<float>(aw), static_cast<float>(ah)};
  mTotalPixels = aw * ah;
  // A value above 1 would ask for more than the whole counted area.
  percent = std::min(1.0f, percent);
  // Brush switches the component off when the card is finished, so it has to be switched on again
  // here. The pointer state is dropped too, and scratching needs a new press.
  setEnabled(true);
  mIsDown = false;
}

void UIScrapeImage::OnPointerDown(PointerEventData& eventData) { Press(eventData.pointerId); }

void UIScrapeImage::Press(int pointerId) {
  // Set before the callback runs, so that a Release or Reset made inside onStart has the last
  // word.
  mIsDown = true;
  mPointerId = pointerId;
  if (onStart) Notify(onStart);
}

void UIScrapeImage::OnPointerUp(PointerEventData&) { Release(); }

bool UIScrapeImage::Notify(const std::function<void()>& fn) {
  const ObjectRef<UIScrapeImage> self(this);
  const std::function<void()> call = fn;
  // Destroying this card at once from inside the call waits for the frame's end.
  auto running = std::make_shared<int>(1);
  if (Engine* engine = Engine::Instance()) engine->Pin(this, running);
  call();
  running.reset();
  // `this` may be gone after the call, so survival is asked of the local reference and not of a
  // member.
  UIScrapeImage* alive = self.get();
  return alive && !alive->IsDestroyed();
}

void UIScrapeImage::Update() {
  if (!mIsDown) return;
  Image* image = mImage.get();
  Texture* tex = mTexture.texture();
  if (!image || !tex) return;
  // Looked up by the id of the press, so the stroke follows that pointer and not another one on
  // the screen. Without data for it the frame is skipped, and scratching can go on in a later one.
  PointerEventData* d = Engine::Instance()->System<EventSystem>().Pointer(mPointerId);
  if (!d) return;
  RectTransform* rt = image->rectTransform();
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, d->position, d->pressEventCamera.get(), &local))
    return;
  // The image's rect spans the texture: its units are texture pixels when
  // its size is the texture's.
  const Rect r = rt->rect();
  if (!(r.width > 0) || !(r.height > 0)) return;
  // Taking off r.x measures from the rectangle's left edge, wherever its pivot is. For a rectangle
  // from -100, 200 wide, over a texture 100 wide, a local x of 30 gives 130 * 100 / 200 = 65.
  const double fx = (double{local.x} - r.x) * mTexture.width() / r.width;
  const double fy = (double{local.y} - r.y) * mTexture.height() / r.height;
  if (!std::isfinite(fx) || !std::isfinite(fy)) return;
  constexpr double FAR = 1e15;
  Brush(static_cast<int64_t>(std::clamp(fx, -FAR, FAR)), static_cast<int64_t>(std::clamp(fy, -FAR, FAR)));
}

void UIScrapeImage::Brush(int64_t x, int64_t y) {
  Texture* tex = mTexture.texture();
  if (!tex || !enabled() || radius <= 0) return;
  uint8_t* px = tex->EditPixels();
  if (!px) return;
  const int64_t w = tex->width(), h = tex->height(), r = radius;
  // Decided once for the whole stroke, by its centre. A stroke centred in the margin adds nothing
  // to the count, and one centred inside adds every pixel it clears.
  const bool counts = x >= mInteraction.x && x <= mInteraction.x + mInteraction.width && y >= mInteraction.y &&
                      y <= mInteraction.y + mInteraction.height;
  const int64_t row0 = std::max<int64_t>(y - r, 0), row1 = std::min<int64_t>(y + r - 1, h - 1);
  const int64_t col0 = std::max<int64_t>(x - r, 0), col1 = std::min<int64_t>(x + r - 1, w - 1);
  int64_t changed0 = h, changed1 = -1;
  for (int64_t row = row0; row <= row1; ++row) {
    const int64_t i = row - y;
    uint8_t* line = px + static_cast<size_t>(row) * static_cast<size_t>(w) * 4;
    bool rowChanged = false;
    for (int64_t col = col0; col <= col1; ++col) {
      const int64_t j = col - x;
      // Compares squares, so no root is needed. With radius 10 the offset (6, 8) gives 100 and is
      // cleared, while (7, 8) gives 113 and is not.
      if (i * i + j * j > r * r) continue;
      uint8_t& a = line[static_cast<size_t>(col) * 4 + 3];
      // Pixels that are already clear are passed over, so scratching the same spot again does not
      // raise the share.
      if (a == 0) continue;
      a = 0;
      rowChanged = true;
      if (counts) ++mChangePixels;
    }
    if (rowChanged) {
      changed0 = std::min(changed0, row);
      changed1 = std::max(changed1, row);
    }
  }
  if (changed1 >= changed0) tex->MarkRowsChanged(static_cast<int>(changed0), static_cast<int>(changed1));
  tex->Apply();
  // With 2400 of 4800 pixels cleared the share is 0.5, which is enough for a percent of 0.5.
  const double share = static_cast<double>(mChangePixels) / static_cast<double>(mTotalPixels);
  if (share >= percent && onFinish) {
    // False means the callback destroyed this component, so no member may be touched after it.
    if (!Notify(onFinish)) return;
    setEnabled(false);
  }
}

void UIScrapeImage::OnDestroy() {
  // The script functions are given back in the order of the fields.
  onStart = nullptr;
  onFinish = nullptr;
  Image* image = mImage.get();
  // Only an image that still shows the copy gets its old sprite back; a sprite set by other code
  // stays.
  if (image && mTexture.sprite() && image->sprite.get() == mTexture.sprite()) image->sprite = mSprite;
  mTexture.Clear();
}

}  // namespace skiff::shell
