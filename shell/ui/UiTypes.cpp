#include "shell/ui/UiTypes.h"

#include "shell/ui/UILanguageImage.h"
#include "shell/ui/UILanguageSelector.h"
#include "shell/ui/UILanguageTexture.h"
#include "shell/ui/UIStreamImage.h"

namespace skiff::shell {
void RegisterUiTypes() {
  UILanguageImage::StaticType();
  UILanguageTexture::StaticType();
  UILanguageSelector::StaticType();
  UIStreamImage::StaticType();
}
}  // namespace skiff::shell
