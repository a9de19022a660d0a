#pragma once
// Fixed constants, values read at start and the paths and addresses built
// from them. Properties are built anew on every read, so a change of a field
// or of the configuration shows at the next read.
#include <string>

#include "engine/core/TypeRegistry.h"

namespace skiff::shell {

class AppConst {
  SKIFF_STATIC_CLASS(AppConst)

 private:
  // The fields' values at start that are not empty, zero or false.
  struct Initial {
    static constexpr const char* OS = "android";
    static constexpr bool IsLogger = true;
    static constexpr bool IsShowSplash = true;
  };

 public:
  static constexpr bool BundleMode = true;
  static constexpr bool CheckVersion = true;
  static constexpr int TimerInterval = 1;
  static constexpr int GameFrameRate = 60;
  static constexpr const char* FontName = "fonts_text.ab";
  static constexpr const char* VerionName = "version.txt";
  static constexpr const char* XVersionName = "xversion.txt";

  static inline std::string OS = Initial::OS;
  static inline std::string AppVersion;
  static inline std::string AppID;
  static inline std::string AppChannel;
  static inline std::string ConfigURI;
  static inline int AppBuild = 0;
  static inline bool IsVerify = false;
  static inline bool IsLogger = Initial::IsLogger;
  static inline bool IsDebug = false;
  static inline bool IsShowSplash = Initial::IsShowSplash;
  static inline bool IsMultiLanguage = false;

  // Every field back to its value at start (the facade's Reset calls it).
  static void Reset();

  static std::string CachePath();
  static std::string DataPath();
  static std::string AssetsPath();
  static std::string SettingPath();
  static std::string ABZipPath();
  static std::string ConfigPath();
  static std::string AssetBundleURI();
  static std::string DataURI();
  static bool Is32Bit();
};

}  // namespace skiff::shell
