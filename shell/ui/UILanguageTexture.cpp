/*
 * Picks a localised texture once, in OnStart: the current language's file is tried first, then the
 * English one, and the result goes to the raw image, which is resized to match.
 */
#include "shell/ui/UILanguageTexture.h"

#include "engine/assets/Texture.h"
#include "engine/core/SceneObject.h"
#include "shell/assets/AssetManager.h"
#include "shell/core/AppFacade.h"
#include "shell/screen/LangManager.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UILanguageTexture, Behaviour::StaticType()) {
  t.describe("Shows Textures/<folder>/<name>_<language>.png on its raw image (the English one when missing).");
  t.field("folder", &UILanguageTexture::folder, "The folder below \"Textures/\".");
  t.field("name", &UILanguageTexture::textureName, "The base file name of the picture.");
}

void UILanguageTexture::OnStart() {
  m_Image = gameObject()->GetComponent<RawImage>();
  RawImage* image = m_Image.get();
  // With either part of the path empty, the raw image is left untouched.
  if (!image || folder.empty() || textureName.empty()) return;
  AppFacade* app = AppFacade::Instance();
  const LangManager* lang = app->GetManager<LangManager>();
  AssetManager* assets = app->GetManager<AssetManager>();
  if (!assets) return;  // nothing can be loaded: the picture stays as it is
  const std::string code = lang ? lang->Current() : LangManager::ZH_CN;
  // Folder "shop", name "title" and language "fr" give Textures/shop/title_fr.png.
  auto load = [&](const std::string& language) -> Texture* {
    return assets->LoadTexture("Textures/" + folder + "/" + textureName + "_" + language + ".png");
  };
  Texture* found = load(code);
  if (!found && code != LangManager::ENG) found = load(LangManager::ENG);
  // Assigned even when null, so a picture missing in both languages clears the one set before.
  image->texture = found;
  image->SetNativeSize();
}

}  // namespace skiff::shell
