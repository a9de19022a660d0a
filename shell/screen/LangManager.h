#pragma once
// The language manager: the current language code and what depends on it,
// the font group the font bundle is read for and the currency sign. While
// localisation is off (AppConst::IsMultiLanguage) every answer is that of
// the default language. Main thread only.
#include <map>
#include <string>
#include <vector>

#include "shell/core/Manager.h"

namespace skiff::shell {

class LangManager : public Manager {
  SKIFF_OBJECT(LangManager)
 public:
  // The table is there from the start, so the font group can be asked for
  // before Initialize.
  LangManager();
  static constexpr const char* ZH_CN = "zh";
  static constexpr const char* ZH_HK = "hk";
  static constexpr const char* ENG = "en";
  static constexpr const char* DE = "de";
  static constexpr const char* ES = "es";
  static constexpr const char* FR = "fr";
  static constexpr const char* TR = "tr";

  // Builds the language table and sets the code back to the default. The
  // preference is never read back: the scripts choose after every start.
  void Initialize() override;
  // Makes `val` the current code, as is (not checked against the table),
  // and stores it in the preference "LANGUAGE". Nothing on screen changes.
  void Change(const std::string& val);
  // The code in use: the current one while localisation is on, else "zh".
  std::string Current() const;
  // The currency sign of Current(); unknown codes get the sign of "en".
  std::string Currency() const;
  // The font group of Current(); unknown codes get the group of "en".
  std::string Font() const;
  // Whether localisation is on.
  bool Enabled() const;
  // Every font group of the table, in table order ("zh", "hk", "eu"): the
  // font bundle is built once for each.
  static std::vector<std::string> FontGroups();
  // The group used when no language manager is around.
  static std::string DefaultFont() { return DEFAULT; }

 private:
  static constexpr const char* DEFAULT = "zh";
  static constexpr const char* SAVE_KEY = "LANGUAGE";
  void BuildTable();
  // The answer for Current() from `table`, or that of "en".
  std::string Lookup(const std::map<std::string, std::string>& table) const;

  std::map<std::string, std::string> mFonts;
  std::map<std::string, std::string> mCurrency;
  std::string mValue = DEFAULT;
};

}  // namespace skiff::shell
