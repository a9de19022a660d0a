/*
 * Makes the shell's UI widget types known to the type system in one call, together with the easing
 * names that scripts use. It calls StaticType on one class after another for the effect alone and
 * drops the results. Each class describes its own fields and methods in its own source file, so
 * this list holds only which types take part. A new widget needs its header above and a line in
 * RegisterUiTypes to be registered along with the others.
 */
#include "shell/ui/UiTypes.h"

#include "engine/tween/Ease.h"
#include "shell/ui/DragListener.h"
#include "shell/ui/EventListener.h"
#include "shell/ui/LuaListener.h"
#include "shell/ui/PointerListener.h"
#include "shell/ui/TavelDropdown.h"
#include "shell/ui/UIBaseBehaviour.h"
#include "shell/ui/UIContentSize.h"
#include "shell/ui/UIDelayCall.h"
#include "shell/ui/UIDropdown.h"
#include "shell/ui/UIFollower.h"
#include "shell/ui/UIGradientText.h"
#include "shell/ui/UIHollowMask.h"
#include "shell/ui/UIInfiniteScroller.h"
#include "shell/ui/UIItemRenderer.h"
#include "shell/ui/UILanguageImage.h"
#include "shell/ui/UILanguageSelector.h"
#include "shell/ui/UILanguageTexture.h"
#include "shell/ui/UILayoutHorizontal.h"
#include "shell/ui/UILayoutHorizontalTiled.h"
#include "shell/ui/UILayoutVertical.h"
#include "shell/ui/UILayoutVerticalTiled.h"
#include "shell/ui/UIListener.h"
#include "shell/ui/UIParticleAnimation.h"
#include "shell/ui/UIScrollNumber.h"
#include "shell/ui/UIScrollPage.h"
#include "shell/ui/UIScrollRect.h"
#include "shell/ui/UISpacingText.h"
#include "shell/ui/UIStreamImage.h"
#include "shell/ui/UITextAnimation.h"

namespace skiff::shell {
void RegisterUiTypes() {
  // The order of these calls does not have to put a base before its derived types: a definition
  // such as that of UIScrollRect names its base's StaticType itself, which brings in the base.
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
  // This type hides itself from scripts in its definition but is registered like the others.
  UISpacingText::StaticType();
  UITextAnimation::StaticType();
  UIHollowMask::StaticType();
  UIParticleAnimation::StaticType();
  // UILayout has no header of its own in the list above; its declaration comes in through one of
  // the others.
  UILayout::StaticType();
  UILayoutVertical::StaticType();
  UILayoutHorizontal::StaticType();
  UILayoutVerticalTiled::StaticType();
  UILayoutHorizontalTiled::StaticType();
  UIScrollPage::StaticType();
  UIScrollNumber::StaticType();
  UIScrollRect::StaticType();
  // The table that follows pairs the name a script writes with the C++ value. The names are plain
  // strings, so renaming a value in C++ leaves the script name as it is, and a value added to Ease
  // needs an entry here to get a name.
  UIInfiniteScroller::StaticType();
  // The roller's easing, as the scripts name it.
  DeclareEnum<Ease>("Ease", {{"Linear", Ease::Linear},          {"InQuad", Ease::InQuad},
                             {"OutQuad", Ease::OutQuad},        {"InOutQuad", Ease::InOutQuad},
                             {"InCubic", Ease::InCubic},        {"OutCubic", Ease::OutCubic},
                             {"InOutCubic", Ease::InOutCubic},  {"InQuart", Ease::InQuart},
                             {"OutQuart", Ease::OutQuart},      {"InOutQuart", Ease::InOutQuart},
                             {"InQuint", Ease::InQuint},        {"OutQuint", Ease::OutQuint},
                             {"InOutQuint", Ease::InOutQuint},  {"InSine", Ease::InSine},
                             {"OutSine", Ease::OutSine},        {"InOutSine", Ease::InOutSine},
                             {"InExpo", Ease::InExpo},          {"OutExpo", Ease::OutExpo},
                             {"InOutExpo", Ease::InOutExpo},    {"InCirc", Ease::InCirc},
                             {"OutCirc", Ease::OutCirc},        {"InOutCirc", Ease::InOutCirc},
                             {"InBack", Ease::InBack},          {"OutBack", Ease::OutBack},
                             {"InOutBack", Ease::InOutBack},    {"InElastic", Ease::InElastic},
                             {"OutElastic", Ease::OutElastic},  {"InOutElastic", Ease::InOutElastic},
                             {"InBounce", Ease::InBounce},      {"OutBounce", Ease::OutBounce},
                             {"InOutBounce", Ease::InOutBounce}});
  TavelDropdown::StaticType();
  UIDropdown::StaticType();
}
}  // namespace skiff::shell
