/*
 * Checks how configuration text becomes key and value pairs, and how the application's paths and
 * addresses are built from them. Config::Set parses text into the static Config::dict, and
 * AppConst combines that dictionary with its own static fields and the engine's folder options.
 * Both are process-wide state, so a test sets what it needs before it reads.
 */
#include <gtest/gtest.h>

#include "shell/core/AppConst.h"
#include "shell/core/Config.h"
#include "tests/support/EngineFixture.h"

namespace skiff::shell {
namespace {

TEST(ConfigTest, LineRules) {
  struct Case {
    const char* name;
    const char* text;
    std::map<std::string, std::string> expect;
  } cases[] = {
      {"empty", "", {}},
      {"plain", "ASSET#http://h/a/\nLOGGER#0", {{"ASSET", "http://h/a/"}, {"LOGGER", "0"}}},
      {"spaces anywhere", "  AS SET #  v a l  \n", {{"ASSET", "val"}}},
      {"crlf and tabs", "A#1\r\n\tB#2\t\r\n", {{"A", "1"}, {"B", "2"}}},
      {"second hash drops the rest", "K#v1#v2#v3", {{"K", "v1"}}},
      {"no hash ignored", "just text\nK#v", {{"K", "v"}}},
      {"leading hash is the empty key", "#x", {{"", "x"}}},
      {"empty value", "K#", {{"K", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The stale entry is in no expected map, so a case passes only if Set replaces the dictionary
    // instead of merging into it.
    Config::dict = {{"stale", "1"}};
    Config::Set(c.text);
    EXPECT_EQ(Config::dict, c.expect);
  }
  EXPECT_EQ(Config::Get("missing"), "");
  EXPECT_EQ(Config::Get("missing", "def"), "def");
}

using AppConstTest = test::EngineTest;

TEST_F(AppConstTest, PathsFollowFieldsAndConfigurationAtEveryRead) {
  const std::string persistent = mEngine->options().persistentDataPath;
  const std::string streaming = mEngine->options().streamingAssetsPath;
  AppConst::AppVersion = "1.0.0";
  AppConst::ConfigURI = "http://cfg";
  EXPECT_EQ(AppConst::CachePath(), persistent + "/cache/1.0.0/");
  EXPECT_EQ(AppConst::ConfigPath(), "http://cfg/1.0.0/config.txt");
  // Only the field changes here; both paths follow, so neither may be cached on first read.
  AppConst::AppVersion = "1.0.1";
  EXPECT_EQ(AppConst::CachePath(), persistent + "/cache/1.0.1/");
  EXPECT_EQ(AppConst::ConfigPath(), "http://cfg/1.0.1/config.txt");
  EXPECT_EQ(AppConst::DataPath(), persistent + "/data/");
  EXPECT_EQ(AppConst::AssetsPath(), streaming + "/ab/");
  EXPECT_EQ(AppConst::SettingPath(), streaming + "/Setting.xml");
  EXPECT_EQ(AppConst::ABZipPath(), streaming + "/ab.zip");

  Config::Set("ASSET#http://a/");
  EXPECT_EQ(AppConst::AssetBundleURI(), "http://a/android/");
  EXPECT_EQ(AppConst::DataURI(), "http://a/data/");  // without the platform name
  Config::Set("ASSET#http://a/\nDATA#http://d/");
  EXPECT_EQ(AppConst::DataURI(), "http://d/");
  Config::Set("");
  // The empty text removed ASSET, so the prefix is empty and only the platform folder remains.
  EXPECT_EQ(AppConst::AssetBundleURI(), "android/");
  EXPECT_EQ(AppConst::Is32Bit(), sizeof(void*) != 8);
}

}  // namespace
}  // namespace skiff::shell
