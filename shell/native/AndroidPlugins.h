#pragma once
// The plugins of an Android build: methods of the application's activity,
// called over JNI.
#include <string>

#include "engine/android/JavaObject.h"
#include "shell/native/INativePlugins.h"

namespace skiff::shell {

class AndroidPlugins : public INativePlugins {
 public:
  // The packed assets' root followed by "/": stripped from loadAsset paths.
  // Set from the engine's streaming path at Initialize when empty.
  static inline std::string STREAM_PATH;
  // Where the current activity is found: a static field of the player class.
  static inline std::string playerClass = "skiff/SkiffPlayer";
  static inline std::string activityField = "currentActivity";
  static inline std::string activityType = "Landroid/app/Activity;";

  void Initialize() override;
  void Call(const std::string& method, const std::vector<NativeArg>& args) override;
  std::any CallResult(const std::string& method, const std::vector<NativeArg>& args) override;
  const JavaObject& activity() const { return mAcitivy; }

 private:
  JavaObject mAcitivy;
};

}  // namespace skiff::shell
