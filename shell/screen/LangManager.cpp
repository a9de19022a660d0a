#include "shell/screen/LangManager.h"

#include <map>

#include "shell/core/AppConst.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(LangManager, Manager::StaticType()) {
  t.describe("The current language code and the font group it reads.");
  t.method("SetCurrent", &LangManager::SetCurrent, "Sets the current language code as is.").params("code");
  t.readOnly("Current", &LangManager::Current,
             "The code in use: the current one while localisation is on, else \"zh\".");
  t.readOnly("Font", &LangManager::Font, "The font group of the code in use.");
  t.staticMethod("DefaultFont", &LangManager::DefaultFont, "The font group used when no language manager is around.");
}

void LangManager::Initialize() {
  mValue = "zh";
  Manager::Initialize();
}

std::string LangManager::Current() const { return AppConst::IsMultiLanguage ? mValue : "zh"; }

std::string LangManager::Font() const {
  static const std::map<std::string, std::string> fonts = {{"zh", "zh"}, {"hk", "hk"}, {"en", "zh"}, {"de", "eu"},
                                                           {"es", "eu"}, {"fr", "eu"}, {"tr", "eu"}};
  auto it = fonts.find(Current());
  return it != fonts.end() ? it->second : fonts.at("en");
}

}  // namespace skiff::shell
