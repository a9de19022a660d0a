#include "engine/ui/UiTypes.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

namespace skiff {
void RegisterUiTypes() {
  Canvas::StaticType();
  CanvasScaler::StaticType();
  CanvasGroup::StaticType();
  Graphic::StaticType();
  Image::StaticType();
  RawImage::StaticType();
  Text::StaticType();
  GraphicRaycaster::StaticType();
}
}  // namespace skiff
