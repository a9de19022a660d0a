#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/RawImage.h"

namespace skiff::shell {

// Shows the texture Textures/<folder>/<name>_<language>.png on the raw image
// of its object, or the English one when the language has none, sized to
// the texture. It localises once, when it starts.
class UILanguageTexture : public Behaviour {
  SKIFF_OBJECT(UILanguageTexture)
 public:
  std::string folder;  // folder below "Textures/"
  // Base file name of the picture; templates and scripts know it as "name"
  // (a member of that name would hide the object's name()).
  std::string textureName;

  void OnStart() override;

 protected:
  ObjectRef<RawImage> m_Image;
};

}  // namespace skiff::shell
