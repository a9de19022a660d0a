#pragma once
#include <string>

namespace skiff::shell {

// The platform's web view laid over the game's screen.
class IWebView {
 public:
  virtual ~IWebView() = default;
  virtual void Show(int top, int bottom, int left, int right) = 0;
  virtual void Load(const std::string& url) = 0;
  virtual void Close() = 0;
  virtual void CallJS(const std::string& funName, const std::string& msg) = 0;
};

}  // namespace skiff::shell
