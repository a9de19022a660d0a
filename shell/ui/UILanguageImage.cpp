/*
 * Picks a localised sprite once, in OnStart: it builds a path from module, sprite and the current
 * language code, loads it, falls back to English, then assigns the result and resizes the image.
 */
#include "shell/ui/UILanguageImage.h"

#include "engine/assets/Sprite.h"
#include "engine/core/SceneObject.h"
#include "shell/assets/AssetManager.h"
#include "shell/core/AppFacade.h"
#include "shell/screen/LangManager.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UILanguageImage, Behaviour::StaticType()) {
  t.describe("Shows Sprites/<module>/<sprite>_<language>.png on its image (the English one when missing).");
  t.field("module", &UILanguageImage::module, "The folder below \"Sprites/\".");
  t.field("sprite", &UILanguageImage::sprite, "The base file name of the picture.");
}

void UILanguageImage::OnStart() {
  m_Image = gameObject()->GetComponent<Image>();
  Image* image = m_Image.get();
  if (!image || module.empty() || sprite.empty()) return;
  AppFacade* app = AppFacade::Instance();
  const LangManager* lang = app->GetManager<LangManager>();
  AssetManager* assets = app->GetManager<AssetManager>();
  if (!assets) return;  // nothing can be loaded: the picture stays as it is
  // Without a language manager the code is ZH_CN, not the English fallback.
  const std::string code = lang ? lang->Current() : LangManager::ZH_CN;
  auto load = [&](const std::string& language) -> Sprite* {
    return assets->LoadSprite("Sprites/" + module + "/" + sprite + "_" + language + ".png");
  };
  Sprite* found = load(code);
  // When the code is English already, a second load would only ask for the same path.
  if (!found && code != LangManager::ENG) found = load(LangManager::ENG);
  // If both loads fail, null replaces the image's former sprite.
  image->sprite = found;
  image->SetNativeSize();
}

}  // namespace skiff::shell
