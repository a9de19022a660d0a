#include "shell/ui/UiTypes.h"

#include "shell/ui/DragListener.h"
#include "shell/ui/EventListener.h"
#include "shell/ui/LuaListener.h"
#include "shell/ui/PointerListener.h"
#include "shell/ui/UIBaseBehaviour.h"
#include "shell/ui/UIContentSize.h"
#include "shell/ui/UIDelayCall.h"
#include "shell/ui/UIFollower.h"
#include "shell/ui/UIGradientText.h"
#include "shell/ui/UIHollowMask.h"
#include "shell/ui/UIItemRenderer.h"
#include "shell/ui/UILanguageImage.h"
#include "shell/ui/UILanguageSelector.h"
#include "shell/ui/UILanguageTexture.h"
#include "shell/ui/UIListener.h"
#include "shell/ui/UIParticleAnimation.h"
#include "shell/ui/UISpacingText.h"
#include "shell/ui/UIStreamImage.h"
#include "shell/ui/UITextAnimation.h"

namespace skiff::shell {
void RegisterUiTypes() {
  UILanguageImage::StaticType();
  UILanguageTexture::StaticType();
  UILanguageSelector::StaticType();
  UIStreamImage::StaticType();
  EventListener::StaticType();
  UIBaseBehaviour::StaticType();
  UIItemRenderer::StaticType();
  LuaListener::StaticType();
  PointerListener::StaticType();
  DragListener::StaticType();
  UIListener::StaticType();
  UIDelayCall::StaticType();
  UIFollower::StaticType();
  UIContentSize::StaticType();
  UIGradientText::StaticType();
  UISpacingText::StaticType();
  UITextAnimation::StaticType();
  UIHollowMask::StaticType();
  UIParticleAnimation::StaticType();
}
}  // namespace skiff::shell
