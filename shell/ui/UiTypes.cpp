#include "shell/ui/UiTypes.h"

#include "shell/ui/UILanguageImage.h"
#include "shell/ui/UILanguageSelector.h"
#include "shell/ui/UILanguageTexture.h"

namespace skiff::shell {
void RegisterUiTypes() {
  UILanguageImage::StaticType();
  UILanguageTexture::StaticType();
  UILanguageSelector::StaticType();
}
}  // namespace skiff::shell
