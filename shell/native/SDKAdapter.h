#pragma once
// The one place where the host talks to the native services: named calls to
// the plugins, the back key as "exit", the plugins' KIND|PAYLOAD messages
// handed to the scripts, and the order request that follows a purchase.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/task/Task.h"
#include "shell/native/INativePlugins.h"

namespace skiff::shell {

class SDKAdapter : public Behaviour {
  SKIFF_OBJECT(SDKAdapter)
 public:
  static constexpr const char* GO_NAME = "SDKAdapter";
  static constexpr const char* LUA_RECEIVER = "sdk_mgr.message";
  // Where a message's two fields go; the scripts' receiver unless replaced.
  using Receiver = std::function<void(const std::string& kind, const std::string& payload)>;

  // The adapter, created on first use on its own object that survives scene loads.
  static SDKAdapter* Instance();
  void Initialize();
  // Replaces the plugins (and initializes them); a platform with native code sets its own.
  void SetPlugins(std::unique_ptr<INativePlugins> plugins);

  void Login();
  void Logout();
  void Purchase(const std::string& json);
  void Upload(const std::string& json, int type);
  void SetTDEvent(const std::string& id);
  void SetTDAccount(const std::string& uid);
  void SetTDServer(const std::string& val);
  void SetTDName(const std::string& val);
  void SetTDLevel(int val);
  void SetTDReward(const std::string& flag, int val);
  void SetTDConsume(const std::string& flag, int val);
  void CopyText(const std::string& text);
  // A shipped file's bytes, or nothing when it is absent.
  std::optional<std::string> LoadAsset(const std::string& path);
  // A shipped file's text, empty when it is absent.
  std::string LoadAssetText(const std::string& path);
  // Registers an order with the order server: POSTs the JSON object `param`'s
  // fields as a form to `url`; the outcome arrives as an ORDER_SUCCEED or
  // ORDER_FAILED message.
  void Order(const std::string& url, const std::string& param);
  // A native message "KIND|PAYLOAD": its first two fields go to the receiver.
  void OnMessage(const std::string& param);

  INativePlugins* plugins() const { return mPlugins.get(); }
  // Java's "sendMessage(object, method, text)" of the player class, handed
  // on at the next frame to the object at that path: an adapter's
  // OnMessage or a web view's OnJsCall.
  static void BindNativeMessages();
  static void DeliverNativeMessage(const std::string& object, const std::string& method, const std::string& text);
  void SetReceiver(Receiver receiver) { mReceiver = std::move(receiver); }

  // The back key sends "exit" (closing is up to the native side); queued
  // desktop messages are delivered.
  void Update() override;

 private:
  Task RunOrder(std::string url, std::string param);

  static inline ObjectRef<SDKAdapter> mInstance;
  std::unique_ptr<INativePlugins> mPlugins;
  Receiver mReceiver;
  // Messages of the desktop plugins, delivered at the next frame as a device's are.
  std::vector<std::string> mPending;
};

}  // namespace skiff::shell
