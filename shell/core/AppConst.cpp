/*
 * Publishes the application's constants and settings to the type system and builds paths and
 * addresses from them. The settings are static fields that Reset puts back. The path functions
 * cache nothing: each call joins the current fields, platform folders and Config entries.
 * AppVersion, ConfigURI and OS must therefore be filled in before a path containing them is asked
 * for.
 */
#include "shell/core/AppConst.h"

#include "engine/core/Application.h"
#include "shell/core/Config.h"

namespace skiff::shell {

SKIFF_DEFINE_STATIC_CLASS(AppConst) {
  t.describe("Fixed constants, values read at start and the paths and addresses built from them.");
  t.constant("BundleMode", AppConst::BundleMode, "Assets come from bundles.");
  t.constant("CheckVersion", AppConst::CheckVersion, "The start-up checks for updates.");
  t.constant("TimerInterval", AppConst::TimerInterval, "Seconds between timer ticks.");
  t.constant("GameFrameRate", AppConst::GameFrameRate, "The frame rate the game asks for.");
  t.constant("FontName", std::string(AppConst::FontName), "The font bundle's file name.");
  t.constant("VerionName", std::string(AppConst::VerionName), "The version file's name.");
  t.constant("XVersionName", std::string(AppConst::XVersionName), "The extra version file's name.");
  // Passed by address, unlike the constants above, because these fields change at run time; Reset
  // assigns every one of them.
  t.staticField("OS", &AppConst::OS, "The platform folder name of the bundles.");
  t.staticField("AppVersion", &AppConst::AppVersion, "The application version.");
  t.staticField("AppID", &AppConst::AppID, "The package identifier.");
  t.staticField("AppChannel", &AppConst::AppChannel, "The distribution channel.");
  t.staticField("ConfigURI", &AppConst::ConfigURI, "Where the server configuration is read from.");
  t.staticField("AppBuild", &AppConst::AppBuild, "The build number.");
  t.staticField("IsVerify", &AppConst::IsVerify, "The build under store review.");
  t.staticField("IsLogger", &AppConst::IsLogger, "Info logging on.");
  t.staticField("IsDebug", &AppConst::IsDebug, "Debug features on.");
  t.staticField("IsShowSplash", &AppConst::IsShowSplash, "The splash view shows at start.");
  t.staticField("IsMultiLanguage", &AppConst::IsMultiLanguage, "Localisation on.");
  // Computed when read; the null stands in the setter's place, so these have none.
  t.staticProperty("CachePath", &AppConst::CachePath, nullptr, "The downloaded files' folder for this version.");
  t.staticProperty("DataPath", &AppConst::DataPath, nullptr, "The game data folder.");
  t.staticProperty("AssetsPath", &AppConst::AssetsPath, nullptr, "The shipped bundles' folder.");
  t.staticProperty("SettingPath", &AppConst::SettingPath, nullptr, "The shipped settings file.");
  t.staticProperty("ABZipPath", &AppConst::ABZipPath, nullptr, "The shipped bundle package.");
  t.staticProperty("ConfigPath", &AppConst::ConfigPath, nullptr, "The server configuration file's address.");
  t.staticProperty("AssetBundleURI", &AppConst::AssetBundleURI, nullptr, "Where updated bundles are downloaded from.");
  t.staticProperty("DataURI", &AppConst::DataURI, nullptr, "Where updated data is downloaded from.");
  t.staticProperty("Is32Bit", &AppConst::Is32Bit, nullptr, "A 32-bit build.");
}

// Three fields go back to values from Initial, the rest to empty, zero or false. Until AppVersion
// is set again, paths that include it have an empty segment.
void AppConst::Reset() {
  OS = Initial::OS;
  AppVersion.clear();
  AppID.clear();
  AppChannel.clear();
  ConfigURI.clear();
  AppBuild = 0;
  IsVerify = false;
  IsLogger = Initial::IsLogger;
  IsDebug = false;
  IsShowSplash = Initial::IsShowSplash;
  IsMultiLanguage = false;
}

// The version is a folder level, so versions 1.2 and 1.3 use separate caches, ending in
// /cache/1.2/ and /cache/1.3/.
std::string AppConst::CachePath() { return Application::persistentDataPath() + "/cache/" + AppVersion + "/"; }
// Holds no version, so the folder stays the same when AppVersion changes.
std::string AppConst::DataPath() { return Application::persistentDataPath() + "/data/"; }
std::string AppConst::AssetsPath() { return Application::streamingAssetsPath() + "/ab/"; }
std::string AppConst::SettingPath() { return Application::streamingAssetsPath() + "/Setting.xml"; }
std::string AppConst::ABZipPath() { return Application::streamingAssetsPath() + "/ab.zip"; }
// The slash after ConfigURI is added here: base and version 1.2 give base/1.2/config.txt.
std::string AppConst::ConfigPath() { return ConfigURI + "/" + AppVersion + "/config.txt"; }
// No slash is added after ASSET, so that entry must end with one: base/ and an OS of x give
// base/x/.
std::string AppConst::AssetBundleURI() { return Config::Get("ASSET") + OS + "/"; }
// A DATA entry is used as it stands. The fallback hangs off ASSET, so base/ gives base/data/, with
// no platform folder.
std::string AppConst::DataURI() { return Config::Get("DATA", Config::Get("ASSET") + "data/"); }
// Pointer size is fixed at compile time, so a 32-bit build reports true on a 64-bit system as
// well.
bool AppConst::Is32Bit() { return sizeof(void*) != 8; }

}  // namespace skiff::shell
