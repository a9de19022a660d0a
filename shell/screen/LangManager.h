#pragma once
#include <string>

#include "shell/core/Manager.h"

namespace skiff::shell {

// The language manager. For now it holds the current language code and
// answers which font group the font bundle is read for.
class LangManager : public Manager {
  SKIFF_OBJECT(LangManager)
 public:
  void Initialize() override;
  // Sets the current code as is (not checked against the known languages).
  void SetCurrent(const std::string& code) { mValue = code; }
  // The code in use: the current one while localisation is on, else "zh".
  std::string Current() const;
  // The font group of Current(); unknown codes get the group of "en".
  std::string Font() const;
  // The group used when no language manager is around.
  static std::string DefaultFont() { return "zh"; }

 private:
  std::string mValue = "zh";
};

}  // namespace skiff::shell
