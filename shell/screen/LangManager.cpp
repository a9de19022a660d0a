/*
 * Answers which font group and currency sign go with the language code in use. BuildTable spreads
 * the rows of TABLE over two maps keyed by code, and Font and Currency read them through Lookup.
 * Lookup asks Current for the code, so the localisation switch is applied in one place. Change
 * must come after Initialize, which puts the code back to the default.
 */
#include "shell/screen/LangManager.h"

#include <algorithm>

#include "engine/core/Prefs.h"
#include "shell/core/AppConst.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(LangManager, Manager::StaticType()) {
  t.describe("The current language code, its font group and its currency sign.");
  t.constant("ZH_CN", std::string(LangManager::ZH_CN), "Simplified Chinese, the default language.");
  t.constant("ZH_HK", std::string(LangManager::ZH_HK), "Traditional Chinese.");
  t.constant("ENG", std::string(LangManager::ENG), "English.");
  t.constant("DE", std::string(LangManager::DE), "German.");
  t.constant("ES", std::string(LangManager::ES), "Spanish.");
  t.constant("FR", std::string(LangManager::FR), "French.");
  t.constant("TR", std::string(LangManager::TR), "Turkish.");
  t.method("Change", &LangManager::Change,
           "Makes the code current, as is, and stores it in the preference \"LANGUAGE\"; screens already shown "
           "stay as they are.")
      .params("code");
  t.method("Current", &LangManager::Current, "The code in use: the current one while localisation is on, else \"zh\".");
  t.method("Currency", &LangManager::Currency, "The currency sign of the code in use.");
  t.method("Font", &LangManager::Font, "The font group of the code in use; the font bundle is read for it.");
  t.method("Enabled", &LangManager::Enabled, "Whether localisation is on.");
  t.staticMethod("DefaultFont", &LangManager::DefaultFont, "The font group used when no language manager is around.");
}

namespace {
// code, font group, currency sign
constexpr const char* TABLE[][3] = {
    {LangManager::ZH_CN, "zh", "\xEF\xBF\xA5"},  // U+FFE5, the fullwidth yen sign
    {LangManager::ZH_HK, "hk", "$"},
    {LangManager::ENG, "zh", "$"},
    {LangManager::DE, "eu", "$"},
    {LangManager::ES, "eu", "$"},
    {LangManager::FR, "eu", "$"},
    {LangManager::TR, "eu", "$"},
};
}  // namespace

LangManager::LangManager() { BuildTable(); }

// Runs from the constructor and again from Initialize; clearing first leaves the maps holding
// exactly the rows of TABLE.
void LangManager::BuildTable() {
  mFonts.clear();
  mCurrency.clear();
  for (const auto& row : TABLE) {
    mFonts[row[0]] = row[1];
    mCurrency[row[0]] = row[2];
  }
}

std::vector<std::string> LangManager::FontGroups() {
  std::vector<std::string> groups;
  // Keeps the first appearance of each group: the "en" row repeats "zh" and is skipped, and "eu"
  // is added once for four rows.
  for (const auto& row : TABLE)
    if (std::find(groups.begin(), groups.end(), row[1]) == groups.end()) groups.push_back(row[1]);
  return groups;
}

void LangManager::Initialize() {
  BuildTable();
  // Only the code in memory is reset; the stored preference keeps its value.
  mValue = DEFAULT;
  Manager::Initialize();
}

void LangManager::Change(const std::string& val) {
  mValue = val;
  Prefs::SetString(SAVE_KEY, val);
}

// With localisation off the chosen code is hidden, not lost: mValue keeps it, and it counts again
// once the switch is on.
std::string LangManager::Current() const { return AppConst::IsMultiLanguage ? mValue : DEFAULT; }

bool LangManager::Enabled() const { return AppConst::IsMultiLanguage; }

// An unlisted code such as "it" takes the row of "en", giving the sign "$" and the group "zh".
// That row must stay in TABLE, because at() throws when the key is absent.
std::string LangManager::Lookup(const std::map<std::string, std::string>& table) const {
  auto it = table.find(Current());
  return it != table.end() ? it->second : table.at(ENG);
}

std::string LangManager::Currency() const { return Lookup(mCurrency); }

std::string LangManager::Font() const { return Lookup(mFonts); }

}  // namespace skiff::shell
