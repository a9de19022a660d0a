#pragma once
// A scratch-off card on a UI image: while the pointer is held on it, a round
// brush clears the cover under the pointer each frame. Scripts hear when
// scratching starts (every press) and, once, when enough of the counted
// area (the texture less its padding) is clear; the card then stops until
// Reset().
#include <cstdint>
#include <functional>

#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Image.h"
#include "shell/world/MaskTexture.h"

namespace skiff::shell {

class UIScrapeImage : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
  SKIFF_OBJECT(UIScrapeImage)
 public:
  RectOffset padding;              // margins that do not count towards the cleared share
  int radius = 10;                 // brush radius in texture pixels
  float percent = 1;               // share of the counted area at which onFinish fires
  std::function<void()> onStart;   // every press
  std::function<void()> onFinish;  // once the share reaches percent

  // The full cover again, ready to scratch.
  void Reset();
  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  // The same, for a pointer by id (-1: the mouse).
  void Press(int pointerId);
  void Release() { mIsDown = false; }

  // The counted area in texture pixels, its size and what was cleared in it.
  Rect interaction() const { return mInteraction; }
  int64_t totalPixels() const { return mTotalPixels; }
  int64_t changedPixels() const { return mChangePixels; }
  bool isDown() const { return mIsDown; }
  Texture* workingTexture() const { return mTexture.texture(); }

  // One stroke centred on texture pixel (x, y): clears, counts, uploads.
  // The frame calls it under the held pointer; tests and benches directly.
  void Brush(int64_t x, int64_t y);

  void OnStart() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // Calls `fn` (a copy: the call may replace the field); false when this
  // component did not survive it.
  bool Notify(const std::function<void()>& fn);

  ObjectRef<Image> mImage;
  ObjectRef<Sprite> mSprite;
  MaskTexture mTexture;
  Rect mInteraction;
  int64_t mTotalPixels = 0;
  int64_t mChangePixels = 0;
  bool mIsDown = false;
  int mPointerId = -1;
  bool mWarned = false;
};

}  // namespace skiff::shell
