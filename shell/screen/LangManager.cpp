#include "shell/screen/LangManager.h"

#include <map>

#include "shell/core/AppConst.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(LangManager, Manager::StaticType()) {}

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
