/*
 * Reaches the Android activity over JNI and turns reported errors into log lines. Initialize
 * fetches the activity that Call and CallResult then use, so it has to run before them.
 */
#include "shell/native/AndroidPlugins.h"

#include "engine/core/Application.h"
#include "shell/util/Util.h"

namespace skiff::shell {

void AndroidPlugins::Initialize() {
  if (STREAM_PATH.empty()) STREAM_PATH = Application::streamingAssetsPath() + "/";
  std::string error;
  auto activity = JavaObject::StaticField(playerClass, activityField, activityType, &error);
  if (activity)
    mAcitivy = std::move(*activity);
  else
    Util::LogWarning("No native activity: " + error);
}

void AndroidPlugins::Call(const std::string& method, const std::vector<NativeArg>& args) {
  std::string error;
  if (!mAcitivy.Call(method, args, &error)) Util::Log("Call Native Failed: " + method + "\n" + error);
}

std::any AndroidPlugins::CallResult(const std::string& method, const std::vector<NativeArg>& args) {
  std::vector<NativeArg> pass = args;
  if (method == "loadAsset") {
    std::string path =
        args.empty() || !std::holds_alternative<std::string>(args[0]) ? std::string() : std::get<std::string>(args[0]);
    // An empty STREAM_PATH would match without erasing anything, so the loop would never end. With
    // "assets/" as the prefix, "assets/ui/a.png" becomes "ui/a.png".
    if (!STREAM_PATH.empty())
      for (size_t at = path.find(STREAM_PATH); at != std::string::npos; at = path.find(STREAM_PATH, at))
        path.erase(at, STREAM_PATH.size());
    pass = {path};
  }
  std::string error;
  std::optional<std::string> bytes = mAcitivy.CallBytes(method, pass, &error);
  if (!bytes) {
    // Neither bytes nor error text means the method simply had no result, which is not logged.
    if (!error.empty()) Util::Log("Call Native Failed: " + method + "\n" + error);
    return {};
  }
  return std::move(*bytes);
}

}  // namespace skiff::shell
