#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Image.h"

namespace skiff::shell {

// Shows the picture Sprites/<module>/<sprite>_<language>.png on the image of
// its object, or the English one when the language has none, sized to the
// sprite. It localises once, when it starts.
class UILanguageImage : public Behaviour {
  SKIFF_OBJECT(UILanguageImage)
 public:
  std::string module;  // folder below "Sprites/"
  std::string sprite;  // base file name of the picture

  void OnStart() override;

 protected:
  ObjectRef<Image> m_Image;
};

}  // namespace skiff::shell
