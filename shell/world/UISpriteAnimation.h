#pragma once
#include "engine/ui/Image.h"
#include "shell/world/SpriteListAnimation.h"

namespace skiff::shell {

// Steps through an array of sprites on the UI image of its object.
class UISpriteAnimation : public SpriteListAnimation {
  SKIFF_OBJECT(UISpriteAnimation)
 public:
  // Seconds of one pass; 0 without sprites or below 1 frame per second.
  float Length() const;
  // From the start: the next step shows frame 1.
  void Play() override;

 protected:
  bool HasFrames() const override { return !m_Sprites.empty(); }
  void LookUp() override;
  void ChangeFrame(int32_t index) override;

  ObjectRef<Image> m_Image;
};

}  // namespace skiff::shell
