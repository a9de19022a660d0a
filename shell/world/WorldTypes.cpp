#include "shell/world/WorldTypes.h"

#include "shell/world/UIFogImage.h"
#include "shell/world/UIScrapeImage.h"

namespace skiff::shell {
void RegisterWorldTypes() {
  UIFogImage::StaticType();
  UIScrapeImage::StaticType();
}
}  // namespace skiff::shell
