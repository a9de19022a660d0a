/*
 * Wraps a Java bridge object so that each web view operation becomes one named JNI call with its
 * arguments. Create makes the bridge and hands it the callback path before returning the view; the
 * public operations all go through Call, which logs the outcome.
 */
#include "shell/native/UIAndroidWebView.h"

#include "shell/util/Util.h"

namespace skiff::shell {

std::unique_ptr<UIAndroidWebView> UIAndroidWebView::Create(const std::string& callbackPath) {
  if (!JavaObject::vm()) return nullptr;
  std::string error;
  std::optional<JavaObject> bridge = JavaObject::New(bridgeClass, &error);
  if (!bridge) {
    Util::LogWarning("WebView: no " + bridgeClass + ": " + error);
    return nullptr;
  }
  // The constructor is private, so std::make_unique cannot reach it. The bridge is moved in,
  // leaving the view as its owner.
  std::unique_ptr<UIAndroidWebView> view(new UIAndroidWebView(std::move(*bridge)));
  view->Call("registCallBackGameObjectName", {callbackPath});
  return view;
}

// A failed call is logged and then dropped, so callers get no sign of it.
void UIAndroidWebView::Call(const std::string& method, const std::vector<JavaArg>& args) {
  std::string error;
  // Only the method is logged: page addresses may carry the player's tokens.
  if (mAjo.Call(method, args, &error))
    Util::Log("WebView: " + method);
  else
    Util::LogWarning("WebView: " + method + " failed: " + error);
}

void UIAndroidWebView::Show(int top, int bottom, int left, int right) { Call("show", {top, bottom, left, right}); }
void UIAndroidWebView::Load(const std::string& url) { Call("loadUrl", {url}); }
void UIAndroidWebView::Close() { Call("close", {}); }
void UIAndroidWebView::CallJS(const std::string& funName, const std::string& msg) { Call("callJs", {funName, msg}); }

}  // namespace skiff::shell
