#pragma once
// A web page over the game's screen: the platform's web view made on first
// use, and the page's messages ("NAME?ARGUMENT" or "NAME") routed to the
// actions the scripts registered by name.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "shell/native/IWebView.h"

namespace skiff::shell {

class UIWebView : public Behaviour {
  SKIFF_OBJECT(UIWebView)
 public:
  // Called with the message's argument; empty when the message has none.
  using JsAction = std::function<void(const std::string&)>;
  // Makes the platform's view for a callback object path. Unset: the
  // Android view where a Java VM runs and its bridge can be made, else the
  // desktop one.
  using Factory = std::function<std::unique_ptr<IWebView>(const std::string& path)>;
  static inline Factory factory;

  // Margins from the screen's edges, read at every Show.
  int top = 0;
  int bottom = 0;
  int left = 0;
  int right = 0;

  void Show();
  void Load(const std::string& url);
  void Close();
  void CallJS(const std::string& funName, const std::string& msg);
  // The first registration of a name stays.
  void RegistJS(const std::string& name, JsAction action);
  // Removes the name's registration, whatever action is given.
  void UnregistJS(const std::string& name, JsAction action);
  // A message from the page.
  void OnJsCall(const std::string& msg);

  IWebView* webview() const { return mWebView.get(); }
  // The object's path from the root: "root/.../parent/name".
  std::string ObjectPath() const;

 private:
  IWebView* View();
  std::unique_ptr<IWebView> mWebView;
  std::map<std::string, JsAction> mJsActions;
};

}  // namespace skiff::shell
