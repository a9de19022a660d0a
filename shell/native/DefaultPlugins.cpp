#include "shell/native/DefaultPlugins.h"

#include "engine/core/Engine.h"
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
  mDict["copyText"] = [](const std::vector<NativeArg>& args) {
    if (Engine* engine = Engine::Instance()) engine->platform().SetClipboardText(FirstText(args));
    return std::any{};
  };
  // The path is used as given: on the desktop shipped files are plain files.
  mDict["loadAsset"] = [](const std::vector<NativeArg>& args) -> std::any {
    auto bytes = files::ReadAll(FirstText(args));
    return bytes ? std::any(std::move(*bytes)) : std::any{};
  };
  mDict["login"] = [this](const std::vector<NativeArg>&) {
    Send(mStandIn.loginSucceeds ? "LOGIN_SUCCEED|" + mStandIn.account : "LOGIN_FAILED|");
    return std::any{};
  };
  mDict["logout"] = [this](const std::vector<NativeArg>&) {
    Send("LOGOUT_SUCCEED|");
    return std::any{};
  };
  // The payload is the purchase's JSON, as a device echoes it; a "|" in it
  // would cut it short, so it becomes a "/".
  mDict["purchase"] = [this](const std::vector<NativeArg>& args) {
    std::string json = FirstText(args);
    for (char& c : json)
      if (c == '|') c = '/';
    Send((mStandIn.purchaseSucceeds ? "PURCHASE_SUCCEED|" : "PURCHASE_FAILED|") + json);
    return std::any{};
  };
}

void DefaultPlugins::Send(const std::string& message) {
  if (mSender) mSender(message);
}

void DefaultPlugins::Call(const std::string& method, const std::vector<NativeArg>& args) {
  if (auto it = mDict.find(method); it != mDict.end()) it->second(args);
}

std::any DefaultPlugins::CallResult(const std::string& method, const std::vector<NativeArg>& args) {
  auto it = mDict.find(method);
  return it == mDict.end() ? std::any{} : it->second(args);
}

}  // namespace skiff::shell
