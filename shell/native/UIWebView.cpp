/*
 * Shows a web page through a platform view and routes the page's messages to actions kept by name.
 * Show and Load make the view on first use through View, while Close and CallJS act only on a view
 * that already exists. Messages come in through OnJsCall, which needs no view, only a registered
 * action.
 */
#include "shell/native/UIWebView.h"

#include <exception>

#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "shell/native/DesktopWebView.h"
#include "shell/native/UIAndroidWebView.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UIWebView, Behaviour::StaticType()) {
  t.describe("A web page shown over the game, with messages from the page routed to named actions.");
  t.field("top", &UIWebView::top, "Margin from the top edge, in pixels.");
  t.field("bottom", &UIWebView::bottom, "Margin from the bottom edge, in pixels.");
  t.field("left", &UIWebView::left, "Margin from the left edge, in pixels.");
  t.field("right", &UIWebView::right, "Margin from the right edge, in pixels.");
  t.method("Show", &UIWebView::Show, "Shows the page view with the current margins.");
  t.method("Load", &UIWebView::Load, "Loads a URL in the page view.").params("url");
  t.method("Close", &UIWebView::Close, "Closes the page view.");
  t.method("CallJS", &UIWebView::CallJS, "Calls a script function of the page with a text.").params("funName", "msg");
  t.method("RegistJS", &UIWebView::RegistJS, "Registers the action for a page message name; the first stays.")
      .params("name", "action");
  t.method("UnregistJS", &UIWebView::UnregistJS, "Removes the action of a page message name.").params("name", "action");
  t.method("OnJsCall", &UIWebView::OnJsCall, "Routes a message from the page to its action.").params("msg");
}

// Walks up the parents and puts each name in front: "Page" becomes "Panel/Page", then
// "Root/Panel/Page". The view gets this path once, when it is made, so later renaming or moving
// the object does not update it.
std::string UIWebView::ObjectPath() const {
  std::string path = gameObject()->name();
  for (Transform* p = gameObject()->transform()->parent(); p; p = p->parent())
    path = p->gameObject()->name() + "/" + path;
  return path;
}

IWebView* UIWebView::View() {
  if (mWebView) return mWebView.get();
  if (factory) {
    // A set factory has the final word: if it returns null there is no fallback here, mWebView
    // stays empty and the next call asks the factory again.
    mWebView = factory(ObjectPath());
  } else if (auto android = UIAndroidWebView::Create(ObjectPath())) {
    mWebView = std::move(android);
  } else {
    mWebView = std::make_unique<DesktopWebView>();  // Load opens the system browser
  }
  return mWebView.get();
}

void UIWebView::Show() {
  if (IWebView* v = View()) v->Show(top, bottom, left, right);
}

void UIWebView::Load(const std::string& url) {
  if (IWebView* v = View()) {
    v->Load(url);
  } else {
    // Reached only when the factory gave no view; a temporary desktop view opens the address and
    // is not kept.
    DesktopWebView().Load(url);
  }
}

void UIWebView::Close() {
  if (mWebView) mWebView->Close();
}

void UIWebView::CallJS(const std::string& funName, const std::string& msg) {
  if (mWebView) mWebView->CallJS(funName, msg);
}

// try_emplace leaves an existing entry alone, so replacing an action takes UnregistJS first. An
// empty action also occupies its name, though OnJsCall skips it.
void UIWebView::RegistJS(const std::string& name, JsAction action) { mJsActions.try_emplace(name, std::move(action)); }

void UIWebView::UnregistJS(const std::string& name, JsAction /*action*/) { mJsActions.erase(name); }

void UIWebView::OnJsCall(const std::string& msg) {
  Console::Log(msg);
  try {
    // Only the first '?' splits: "open?a?b" gives the name "open" and the argument "a?b". Without
    // one, q is npos and substr takes the whole message as the name.
    const size_t q = msg.find('?');
    const std::string name = msg.substr(0, q);
    auto it = mJsActions.find(name);
    if (it == mJsActions.end() || !it->second) return;
    // A copy: the action may unregister itself.
    JsAction action = it->second;
    action(q == std::string::npos ? std::string() : msg.substr(q + 1));
  } catch (const std::exception&) {
    Console::Log("Lumeview\xEF\xBC\x9AWrong JS Msg [" + msg + "]");
  }
}

}  // namespace skiff::shell
