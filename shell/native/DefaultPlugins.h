#pragma once
#include <functional>
#include <map>

#include "shell/native/INativePlugins.h"

namespace skiff::shell {

// The plugins of a build without native code: file reads, the clipboard,
// and a stand-in for the account and payment services that answers with
// the messages a device sends, so a game can be played through on a
// desktop. Other methods are ignored.
class DefaultPlugins : public INativePlugins {
 public:
  using Method = std::function<std::any(const std::vector<NativeArg>&)>;
  // Sends one "KIND|PAYLOAD" message back to the host.
  using Sender = std::function<void(const std::string& message)>;
  // How the stand-in answers.
  struct StandIn {
    bool loginSucceeds = true;
    std::string account = "desktop";  // LOGIN_SUCCEED's payload
    bool purchaseSucceeds = true;
  };

  void Initialize() override;
  void Call(const std::string& method, const std::vector<NativeArg>& args) override;
  std::any CallResult(const std::string& method, const std::vector<NativeArg>& args) override;

  void SetSender(Sender sender) { mSender = std::move(sender); }
  void SetStandIn(StandIn standIn) { mStandIn = std::move(standIn); }
  const StandIn& standIn() const { return mStandIn; }

 private:
  void Send(const std::string& message);

  std::map<std::string, Method> mDict;
  Sender mSender;
  StandIn mStandIn;
};

}  // namespace skiff::shell
