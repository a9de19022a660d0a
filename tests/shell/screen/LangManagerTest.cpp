/*
 * Checks how the language manager turns a stored code into the code in use, a font group and a
 * currency sign. Language, from the fixture, sets the localisation switch and changes the code;
 * the manager's answers and the saved preference are then compared. The last test does the same
 * through the Lua binding, which works on the same manager.
 */
#include "shell/screen/LangManager.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "tests/support/LanguageFixture.h"

namespace skiff::shell {
namespace {

using LangManagerTest = test::LanguageTest;

const std::string YUAN = "\xEF\xBF\xA5";  // U+FFE5

TEST_F(LangManagerTest, FontGroupAndCurrencyFollowTheCodeInUse) {
  // Font and currency are looked up separately: "hk" has its own font group but shares the dollar
  // sign, and "en" uses the "zh" font without its currency.
  struct Case {
    bool multi;
    const char* code;
    const char* current;
    const char* font;
    std::string currency;
  } cases[] = {
      // Every code of the table, localisation on.
      {true, "zh", "zh", "zh", YUAN},
      {true, "hk", "hk", "hk", "$"},
      {true, "en", "en", "zh", "$"},
      {true, "de", "de", "eu", "$"},
      {true, "es", "es", "eu", "$"},
      {true, "fr", "fr", "eu", "$"},
      {true, "tr", "tr", "eu", "$"},
      // Codes outside the table: the answers of "en".
      {true, "ja", "ja", "zh", "$"},
      {true, "", "", "zh", "$"},
      // Localisation off: always "zh".
      {false, "fr", "zh", "zh", YUAN},
      {false, "hk", "zh", "zh", YUAN},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, since the same checks run for all of them.
    SCOPED_TRACE(c.code + std::string(c.multi ? " on" : " off"));
    Language(c.multi, c.code);
    EXPECT_EQ(mLang->Enabled(), c.multi);
    EXPECT_EQ(mLang->Current(), c.current);
    EXPECT_EQ(mLang->Font(), c.font);
    EXPECT_EQ(mLang->Currency(), c.currency);
    EXPECT_EQ(Prefs::GetString("LANGUAGE"), c.code);  // stored whatever is in use
  }
}

TEST_F(LangManagerTest, TheStoredCodeIsKeptButNotReadBackAtInitialize) {
  Language(true, "de");
  Step();  // preferences reach their file at the end of the frame
  // A second store is opened on the same path, so the value is read from the file and not from the
  // engine's memory.
  EXPECT_EQ(PrefsStore(mEngine->prefs().path()).GetString("LANGUAGE", ""), "de");
  // Initialising again puts the manager back to "zh", while the saved "de" stays as it was.
  mLang->Initialize();
  EXPECT_EQ(mLang->Current(), "zh");
  EXPECT_EQ(mLang->Font(), "zh");
  EXPECT_EQ(Prefs::GetString("LANGUAGE"), "de");
}

TEST_F(LangManagerTest, ScriptsReadTheCodesAndChangeTheLanguage) {
  AppConst::IsMultiLanguage = true;
  LuaState* lua = mLua->state();
  // A failing assert raises a Lua error, which makes DoString return false. Hidden class constants
  // read as nil, whereas reading a hidden field of the object raises an error, so that check needs
  // pcall.
  ASSERT_TRUE(lua->DoString(R"(
    local lang = LuaHelper.GetLangManager()
    assert(LangManager.ZH_CN == "zh" and LangManager.ZH_HK == "hk" and LangManager.ENG == "en")
    assert(LangManager.DE == "de" and LangManager.ES == "es" and LangManager.FR == "fr" and LangManager.TR == "tr")
    assert(lang:Enabled() and lang:Current() == "zh" and lang:Font() == "zh")
    lang:Change(LangManager.FR)
    assert(lang:Current() == "fr" and lang:Font() == "eu" and lang:Currency() == "$")
    assert(not pcall(function() LangManager.ZH_CN = "en" end), "a constant was written")
    assert(LangManager.ZH_CN == "zh")
    assert(LangManager.DEFAULT == nil and LangManager.SAVE_KEY == nil, "private constants are hidden")
    assert(not pcall(function() return lang.mValue end), "a private field is hidden")
  )"));
  // The change made by the script is visible to C++ as well, in the manager and in the
  // preferences.
  EXPECT_EQ(mLang->Current(), "fr");
  EXPECT_EQ(Prefs::GetString("LANGUAGE"), "fr");
}

}  // namespace
}  // namespace skiff::shell
