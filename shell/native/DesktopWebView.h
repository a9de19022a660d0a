#pragma once
// The desktop's web view: no page over the game; Load opens the system
// browser, the rest only logs.
#include <string>
#include <vector>

#include "shell/native/IWebView.h"

namespace skiff::shell {

class DesktopWebView : public IWebView {
 public:
  // The program that opens a URL in the browser; the URL is its one argument.
  static inline std::string opener = "xdg-open";

  ~DesktopWebView() override;
  void Show(int top, int bottom, int left, int right) override;
  void Load(const std::string& url) override;
  void Close() override;
  void CallJS(const std::string& funName, const std::string& msg) override;

 private:
  // Reaps openers that have ended, without waiting for the others.
  void Reap();
  std::vector<int> mChildren;
};

}  // namespace skiff::shell
