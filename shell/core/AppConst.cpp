#include "shell/core/AppConst.h"

#include "engine/core/Application.h"
#include "shell/core/Config.h"

namespace skiff::shell {

std::string AppConst::CachePath() { return Application::persistentDataPath() + "/cache/" + AppVersion + "/"; }
std::string AppConst::DataPath() { return Application::persistentDataPath() + "/data/"; }
std::string AppConst::AssetsPath() { return Application::streamingAssetsPath() + "/ab/"; }
std::string AppConst::SettingPath() { return Application::streamingAssetsPath() + "/Setting.xml"; }
std::string AppConst::ABZipPath() { return Application::streamingAssetsPath() + "/ab.zip"; }
std::string AppConst::ConfigPath() { return ConfigURI + "/" + AppVersion + "/config.txt"; }
std::string AppConst::AssetBundleURI() { return Config::Get("ASSET") + OS + "/"; }
std::string AppConst::DataURI() { return Config::Get("DATA", Config::Get("ASSET") + "data/"); }
bool AppConst::Is32Bit() { return sizeof(void*) != 8; }

}  // namespace skiff::shell
