#include "shell/native/DefaultPlugins.h"

#include "engine/core/Files.h"

namespace skiff::shell {
namespace {
std::string FirstText(const std::vector<NativeArg>& args) {
  if (args.empty()) return {};
  const auto* s = std::get_if<std::string>(&args[0]);
  return s ? *s : std::string();
}
}  // namespace

void DefaultPlugins::Initialize() {
  mDict["copyText"] = [this](const std::vector<NativeArg>& args) {
    mClipboard = FirstText(args);
    return std::any{};
  };
  // The path is used as given: on the desktop shipped files are plain files.
  mDict["loadAsset"] = [](const std::vector<NativeArg>& args) -> std::any {
    auto bytes = files::ReadAll(FirstText(args));
    return bytes ? std::any(std::move(*bytes)) : std::any{};
  };
}

void DefaultPlugins::Call(const std::string& method, const std::vector<NativeArg>& args) {
  if (auto it = mDict.find(method); it != mDict.end()) it->second(args);
}

std::any DefaultPlugins::CallResult(const std::string& method, const std::vector<NativeArg>& args) {
  auto it = mDict.find(method);
  return it == mDict.end() ? std::any{} : it->second(args);
}

}  // namespace skiff::shell
