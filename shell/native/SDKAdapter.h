#pragma once
// The one place where the host talks to the native services. Only the calls
// the start-up and the update need are built so far: the instance, the
// analytics event and reads of shipped files.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "shell/native/INativePlugins.h"

namespace skiff::shell {

class SDKAdapter : public Behaviour {
  SKIFF_OBJECT(SDKAdapter)
 public:
  static constexpr const char* GO_NAME = "SDKAdapter";
  static constexpr const char* LUA_RECEIVER = "sdk_mgr.message";

  // The adapter, created on first use on its own object that survives scene loads.
  static SDKAdapter* Instance();
  void Initialize();

  void SetTDEvent(const std::string& id);
  // A shipped file's bytes, or nothing when it is absent.
  std::optional<std::string> LoadAsset(const std::string& path);
  // A shipped file's text, empty when it is absent.
  std::string LoadAssetText(const std::string& path);

  INativePlugins* plugins() const { return mPlugins.get(); }

 private:
  static inline ObjectRef<SDKAdapter> mInstance;
  std::unique_ptr<INativePlugins> mPlugins;
};

}  // namespace skiff::shell
