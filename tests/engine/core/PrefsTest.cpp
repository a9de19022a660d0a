#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Files.h"
#include "engine/core/Prefs.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

using PrefsTest = test::EngineTest;

TEST_F(PrefsTest, ValuesPersistAcrossEnginesByKindAndKey) {
  EngineOptions o = mEngine->options();
  Prefs::SetInt("MUSIC", 1);
  Prefs::SetFloat("volume", 0.25f);
  Prefs::SetString("LANGUAGE", "zh");
  Step();  // written at the frame's end
  mEngine.reset();
  MakeEngine(o);
  EXPECT_EQ(Prefs::GetInt("MUSIC"), 1);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("volume"), 0.25f);
  EXPECT_EQ(Prefs::GetString("LANGUAGE"), "zh");
  // A key read as another kind gives the default.
  EXPECT_EQ(Prefs::GetInt("LANGUAGE", 7), 7);
  EXPECT_EQ(Prefs::GetString("missing", "d"), "d");
  Prefs::DeleteKey("MUSIC");
  EXPECT_FALSE(Prefs::HasKey("MUSIC"));
}

TEST_F(PrefsTest, ADamagedFileIsResetWithAWarning) {
  EngineOptions o = mEngine->options();
  mEngine.reset();
  { std::ofstream(o.persistentDataPath + "/prefs.json") << "{not json"; }
  MakeEngine(o);
  EXPECT_EQ(Prefs::GetInt("x", 3), 3);
  EXPECT_TRUE(mConsole->Contains("Preferences file is damaged and was reset: " + o.persistentDataPath + "/prefs.json"));
  Prefs::SetInt("x", 4);
  Prefs::Save();
  EXPECT_NE(files::ReadAll(o.persistentDataPath + "/prefs.json")->find("\"x\""), std::string::npos);
}

}  // namespace
}  // namespace skiff
