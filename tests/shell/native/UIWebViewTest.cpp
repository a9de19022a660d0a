/*
 * Checks the web view component against a recording platform view and, in the last test, against
 * the desktop view that starts an external opener. The static factory decides which one is made:
 * the fixture installs a lambda that notes the object's path and returns a recorder, and a null
 * factory selects the desktop view. Page messages take the opposite way, from OnJsCall to actions
 * registered by name.
 */
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/Files.h"
#include "shell/native/DesktopWebView.h"
#include "shell/native/NativeTypes.h"
#include "shell/native/UIWebView.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

using shell::UIWebView;

// The platform side: what each call passed.
class RecordingView : public shell::IWebView {
 public:
  explicit RecordingView(std::vector<std::string>* calls) : mCalls(calls) {}
  void Show(int t, int b, int l, int r) override {
    mCalls->push_back("show " + std::to_string(t) + " " + std::to_string(b) + " " + std::to_string(l) + " " +
                      std::to_string(r));
  }
  void Load(const std::string& url) override { mCalls->push_back("load " + url); }
  void Close() override { mCalls->push_back("close"); }
  void CallJS(const std::string& f, const std::string& m) override { mCalls->push_back("js " + f + " " + m); }

 private:
  std::vector<std::string>* mCalls;
};

class UIWebViewTest : public test::EngineTest {
 protected:
  void RegisterTypes() override {
    EngineTest::RegisterTypes();
    shell::RegisterNativeTypes();
  }
  void SetUp() override {
    EngineTest::SetUp();
    // Three nested objects, so that the path given to the factory, Canvas/Notice/Page, shows the
    // full chain of parents.
    SceneObject* root = SceneObject::Create("Canvas");
    SceneObject* mid = SceneObject::Create("Notice", root->transform());
    mView = SceneObject::Create("Page", mid->transform())->AddComponent<UIWebView>();
    UIWebView::factory = [this](const std::string& path) {
      mPaths.push_back(path);
      return std::make_unique<RecordingView>(&mCalls);
    };
  }
  // Factory and opener are static. The factory's lambda captures this fixture, so it must not
  // outlive the test.
  void TearDown() override {
    UIWebView::factory = nullptr;
    shell::DesktopWebView::opener = "xdg-open";
    EngineTest::TearDown();
  }

  UIWebView* mView = nullptr;
  std::vector<std::string> mPaths;
  std::vector<std::string> mCalls;
};

TEST_F(UIWebViewTest, PageMessagesReachTheFirstActionRegisteredForTheirName) {
  std::vector<std::string> got;
  mView->RegistJS("buy", [&](const std::string& a) { got.push_back("buy:" + a); });
  mView->RegistJS("buy", [&](const std::string& a) { got.push_back("second:" + a); });
  mView->RegistJS("ping", [&](const std::string& a) { got.push_back("ping:" + a); });
  mView->RegistJS("bad", [](const std::string&) { throw std::runtime_error("no"); });
  // The name ends at the first question mark and the rest is passed on untouched, so "buy?a?b"
  // gives "a?b". Without a question mark the argument is empty, and an unknown name is ignored.
  for (const char* msg : {"buy?item=3&n=2", "buy?a?b", "ping", "nobody?x"}) mView->OnJsCall(msg);
  EXPECT_EQ(got, (std::vector<std::string>{"buy:item=3&n=2", "buy:a?b", "ping:"}));
  // An exception from an action must not leave OnJsCall; it ends up as a log line with the raw
  // message.
  mView->OnJsCall("bad?1");
  EXPECT_TRUE(mConsole->Contains("Lumeview\xEF\xBC\x9AWrong JS Msg [bad?1]")) << mConsole->Dump();

  // The function passed here was never registered, yet "buy" goes silent: removal goes by name,
  // and the second registration does not take over.
  mView->UnregistJS("buy", [](const std::string&) {});
  got.clear();
  mView->OnJsCall("buy?1");
  EXPECT_TRUE(got.empty());
}

TEST_F(UIWebViewTest, TheViewIsMadeOnFirstUseForTheObjectsPathAndReadsTheMarginsAtEveryShow) {
  // Before the first Show there is no view, so these two calls are dropped without creating one.
  mView->CallJS("f", "m");
  mView->Close();
  EXPECT_EQ(mView->webview(), nullptr);
  mView->top = 10;
  mView->left = 3;
  mView->Show();
  mView->top = 40;
  mView->Show();
  mView->Load("https://example.test/n");
  mView->CallJS("f", "m");
  mView->Close();
  mView->Show();
  // One path means one factory call: the Show after Close uses the same view again. The recorded
  // margins are in the order top, bottom, left, right.
  EXPECT_EQ(mPaths, (std::vector<std::string>{"Canvas/Notice/Page"}));
  EXPECT_EQ(mCalls, (std::vector<std::string>{"show 10 0 3 0", "show 40 0 3 0", "load https://example.test/n", "js f m",
                                              "close", "show 40 0 3 0"}));
}

TEST_F(UIWebViewTest, TheDesktopOpensTheUrlAsOneArgumentWithoutAShell) {
  UIWebView::factory = nullptr;
  const std::filesystem::path out = mDir.path() / "args.txt";
  const std::filesystem::path opener = mDir.path() / "opener.sh";
  // The script writes its argument count and first argument to a temporary name and then renames
  // it, so the loop below cannot see a half-written file.
  ASSERT_TRUE(files::WriteAtomic(opener, "#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$1\" > '" + out.string() +
                                             ".tmp'\nmv '" + out.string() + ".tmp' '" + out.string() + "'\n"));
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  shell::DesktopWebView::opener = opener.string();
  // Contains a space, a semicolon, quotes and a command substitution. A shell would split or run
  // these, so the result must be a count of 1 and the unchanged text, with no file made by touch.
  const std::string url = "https://example.test/a b;touch '" + (mDir.path() / "pwned").string() + "'$(id)";
  mView->Show();
  mView->Load(url);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(out) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(files::ReadAll(out).value_or(""), "1\n" + url);
  EXPECT_FALSE(std::filesystem::exists(mDir.path() / "pwned"));
  EXPECT_TRUE(mConsole->Contains("WebView: opened " + url + " in the browser")) << mConsole->Dump();
}

}  // namespace
}  // namespace skiff
