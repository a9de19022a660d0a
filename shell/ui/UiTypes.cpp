#include "shell/ui/UiTypes.h"

#include "shell/ui/TavelDropdown.h"
#include "shell/ui/UIDropdown.h"
#include "shell/ui/UILanguageImage.h"
#include "shell/ui/UILanguageSelector.h"
#include "shell/ui/UILanguageTexture.h"

namespace skiff::shell {
void RegisterUiTypes() {
  UILanguageImage::StaticType();
  UILanguageTexture::StaticType();
  UILanguageSelector::StaticType();
  TavelDropdown::StaticType();
  UIDropdown::StaticType();
}
}  // namespace skiff::shell
