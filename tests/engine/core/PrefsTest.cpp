/*
 * Checks that preferences survive an engine restart, that each value is read back only as the kind
 * it was stored as, and that bad data falls back to the caller's default. The first two tests go
 * through Prefs and a rebuilt engine; the last drives a PrefsStore directly on a file of its own.
 */
#include <gtest/gtest.h>

#include <climits>
#include <fstream>

#include "engine/core/Files.h"
#include "engine/core/Prefs.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

using PrefsTest = test::EngineTest;

TEST_F(PrefsTest, ValuesPersistAcrossEnginesByKindAndKey) {
  // Copied before the engine goes away; the same options lead the next engine to the same data
  // folder.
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
  // The old engine must be gone before the file is overwritten, so that the new one finds the
  // damage when it loads.
  mEngine.reset();
  { std::ofstream(o.persistentDataPath + "/prefs.json") << "{not json"; }
  MakeEngine(o);
  EXPECT_EQ(Prefs::GetInt("x", 3), 3);
  EXPECT_TRUE(mConsole->Contains("Preferences file is damaged and was reset: " + o.persistentDataPath + "/prefs.json"));
  Prefs::SetInt("x", 4);
  Prefs::Save();
  EXPECT_NE(files::ReadAll(o.persistentDataPath + "/prefs.json")->find("\"x\""), std::string::npos);
}

TEST_F(PrefsTest, EntriesOfTheWrongShapeReadAsTheDefault) {
  const std::string path = (mDir.path() / "odd.json").string();
  // The numbers probe the int range: 4294967296 is 2^32, which cut to 32 bits would read as 0, and
  // -2147483649 is one below INT_MIN, which itself must still be accepted.
  files::WriteAtomic(path, R"({
    "t-number": {"t": 1, "v": 5}, "t-missing": {"v": 5}, "v-missing": {"t": "int"}, "flat": 5,
    "big": {"t": "int", "v": 4294967296}, "huge": {"t": "int", "v": 18446744073709551615},
    "low": {"t": "int", "v": -2147483649}, "min": {"t": "int", "v": -2147483648},
    "s-number": {"t": "string", "v": 5}, "f-string": {"t": "float", "v": "5"}})");
  PrefsStore store(path);
  for (const char* key : {"t-number", "t-missing", "v-missing", "flat", "big", "huge", "low", "s-number"})
    EXPECT_EQ(store.GetInt(key, 9), 9) << key;
  EXPECT_EQ(store.GetInt("min", 9), INT_MIN);
  EXPECT_EQ(store.GetString("s-number", "d"), "d");
  EXPECT_FLOAT_EQ(store.GetFloat("f-string", 1.5f), 1.5f);

  // Bytes that are not UTF-8 do not stop the save; the rest survives it.
  store.SetString("raw", "\xff\xfe");
  store.SetInt("kept", 3);
  store.Save();
  PrefsStore again(path);
  EXPECT_EQ(again.GetInt("kept", 0), 3);
  // Each invalid byte was replaced by U+FFFD, three bytes in UTF-8, so two bytes come back as six.
  EXPECT_EQ(again.GetString("raw", ""), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace skiff
