#pragma once
#include "engine/render/SpriteRenderer.h"
#include "shell/world/SpriteListAnimation.h"

namespace skiff::shell {

// Steps through an array of sprites on the sprite renderer of its object:
// the body of every walker. An empty array ends a pass at every step.
class UISpriteRenderAnimation : public SpriteListAnimation {
  SKIFF_OBJECT(UISpriteRenderAnimation)
 public:
  // The cached renderer; null until first looked up.
  SpriteRenderer* Renderer() const { return m_Sprite.get(); }
  // The renderer, looked up if none is cached yet.
  SpriteRenderer* FindRenderer() {
    LookUp();
    return m_Sprite.get();
  }
  // The renderer's alpha; red, green and blue stay.
  void setAlpha(float alpha);
  // Plays on from the current frame.
  void Play() override { m_IsPlay = true; }

 protected:
  bool HasFrames() const override { return mHasSprites; }
  void LookUp() override;
  void ChangeFrame(int32_t index) override;

  ObjectRef<SpriteRenderer> m_Sprite;
};

}  // namespace skiff::shell
