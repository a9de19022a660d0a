#include "shell/ui/UiTypes.h"

#include "shell/ui/UIGradientText.h"
#include "shell/ui/UIHollowMask.h"
#include "shell/ui/UILanguageImage.h"
#include "shell/ui/UILanguageSelector.h"
#include "shell/ui/UILanguageTexture.h"
#include "shell/ui/UIParticleAnimation.h"
#include "shell/ui/UISpacingText.h"
#include "shell/ui/UITextAnimation.h"

namespace skiff::shell {
void RegisterUiTypes() {
  UILanguageImage::StaticType();
  UILanguageTexture::StaticType();
  UILanguageSelector::StaticType();
  UIGradientText::StaticType();
  UISpacingText::StaticType();
  UITextAnimation::StaticType();
  UIHollowMask::StaticType();
  UIParticleAnimation::StaticType();
}
}  // namespace skiff::shell
