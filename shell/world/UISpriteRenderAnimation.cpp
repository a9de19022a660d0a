/*
 * Shows the frames of a sprite list on a SpriteRenderer fetched from the same object. Setting the
 * alpha and changing the frame both call LookUp() first, share the reference cached in m_Sprite,
 * and warn and return when there is no renderer.
 */
#include "shell/world/UISpriteRenderAnimation.h"

#include "engine/core/SceneObject.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UISpriteRenderAnimation, Behaviour::StaticType()) {
  t.describe("Steps through an array of sprites on the sprite renderer of its object.");
  DescribeSpriteList(t);
  t.readOnly(
      "Renderer", [](const UISpriteRenderAnimation& a) { return a.Renderer(); },
      "The sprite renderer; nil until first looked up.");
  t.readWrite(
      "Alpha", [](const UISpriteRenderAnimation&) { return 0.0f; },
      [](UISpriteRenderAnimation& a, float v) { a.setAlpha(v); }, "Sets the renderer's alpha (write-only).");
  // back() is the property added last, so this must directly follow the readWrite call for Alpha.
  t.info().properties.back().get = nullptr;  // write-only
}

void UISpriteRenderAnimation::setAlpha(float alpha) {
  LookUp();
  SpriteRenderer* r = m_Sprite.get();
  if (!r) {
    WarnMissing(MissingPart::RENDERER, "SpriteRenderer");
    return;
  }
  r->color.a = alpha;
}

// Fetches only while the cache is empty, so a renderer missing at one call can still be found at
// the next.
void UISpriteRenderAnimation::LookUp() {
  if (!m_Sprite) m_Sprite = GetComponent<SpriteRenderer>();
}

void UISpriteRenderAnimation::ChangeFrame(int32_t index) {
  LookUp();
  SpriteRenderer* r = m_Sprite.get();
  if (!r) {
    WarnMissing(MissingPart::RENDERER, "SpriteRenderer");
    return;
  }
  r->sprite = m_Sprites[static_cast<size_t>(index)];
}

}  // namespace skiff::shell
