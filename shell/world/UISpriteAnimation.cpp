/*
 * Puts sprites from a list on the object's UI image, looking the image up when a frame changes,
 * and works out how long one pass lasts.
 */
#include "shell/world/UISpriteAnimation.h"

#include "engine/core/SceneObject.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UISpriteAnimation, Behaviour::StaticType()) {
  t.describe("Steps through an array of sprites on the UI image of its object.");
  DescribeSpriteList(t);
  t.readOnly("Length", &UISpriteAnimation::Length, "Seconds of one pass; 0 without sprites.");
}

float UISpriteAnimation::Length() const {
  // Also keeps a rate of 0 out of the division. Twelve sprites at 8 frames per second last 1.5 s.
  if (!mHasSprites || m_FPS < 1) return 0;
  return static_cast<float>(m_Sprites.size()) * (1.0f / static_cast<float>(m_FPS));
}

void UISpriteAnimation::Play() {
  m_Index = 0;
  m_IsPlay = true;
}

void UISpriteAnimation::LookUp() {
  if (!m_Image) m_Image = GetComponent<Image>();
}

void UISpriteAnimation::ChangeFrame(int32_t index) {
  LookUp();
  Image* image = m_Image.get();
  if (!image) {
    WarnMissing(MissingPart::IMAGE, "Image");
    return;
  }
  // The index is not checked here, so callers must keep it within the list.
  image->sprite = m_Sprites[static_cast<size_t>(index)];
  if (m_IsSnap) image->SetNativeSize();
}

}  // namespace skiff::shell
