#pragma once
// The native services behind the SDK adapter: methods called by name with
// text and integer arguments.
#include <any>
#include <string>
#include <variant>
#include <vector>

namespace skiff::shell {

using NativeArg = std::variant<std::string, int>;

class INativePlugins {
 public:
  virtual ~INativePlugins() = default;
  virtual void Initialize() = 0;
  virtual void Call(const std::string& method, const std::vector<NativeArg>& args) = 0;
  // The method's result; empty when it has none or failed.
  virtual std::any CallResult(const std::string& method, const std::vector<NativeArg>& args) = 0;
};

}  // namespace skiff::shell
