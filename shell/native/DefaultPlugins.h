#pragma once
#include <functional>
#include <map>

#include "shell/native/INativePlugins.h"

namespace skiff::shell {

// The plugins of a build without native code: file reads and the
// clipboard; every other method is ignored.
class DefaultPlugins : public INativePlugins {
 public:
  using Method = std::function<std::any(const std::vector<NativeArg>&)>;
  void Initialize() override;
  void Call(const std::string& method, const std::vector<NativeArg>& args) override;
  std::any CallResult(const std::string& method, const std::vector<NativeArg>& args) override;
  // What "copyText" last received; the desktop has no clipboard service here.
  const std::string& clipboard() const { return mClipboard; }

 private:
  std::map<std::string, Method> mDict;
  std::string mClipboard;
};

}  // namespace skiff::shell
