#pragma once
// The Android web view: the calls go to the web-view plugin's bridge object
// over JNI; the page's messages come back through the native-to-scene
// message call to the UIWebView at the registered path.
#include <memory>
#include <string>
#include <vector>

#include "engine/android/JavaObject.h"
#include "shell/native/IWebView.h"

namespace skiff::shell {

class UIAndroidWebView : public IWebView {
 public:
  // The plugin's bridge class, made with its no-argument constructor.
  static inline std::string bridgeClass = "skiff/WebViewBridge";

  // Null, with the reason logged, when no Java VM runs or the bridge cannot be made.
  static std::unique_ptr<UIAndroidWebView> Create(const std::string& callbackPath);

  void Show(int top, int bottom, int left, int right) override;
  void Load(const std::string& url) override;
  void Close() override;
  void CallJS(const std::string& funName, const std::string& msg) override;
  const JavaObject& bridge() const { return mAjo; }

 private:
  explicit UIAndroidWebView(JavaObject bridge) : mAjo(std::move(bridge)) {}
  void Call(const std::string& method, const std::vector<JavaArg>& args);
  JavaObject mAjo;
};

}  // namespace skiff::shell
