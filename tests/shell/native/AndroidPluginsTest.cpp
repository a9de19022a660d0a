/*
 * Runs the Android side of the native layer against a real JVM, with small Java classes standing
 * in for the activity and the web view bridge. Calls go from the adapter or web view through JNI
 * into those classes, which log them with their argument types; Drain fetches that log. Messages
 * travel back through the bound sink to a scene object found by its path. The class names and the
 * VM pointer are static, so the fixture sets them before a test and restores them after it.
 */
#include <gtest/gtest.h>

#include "engine/android/JavaObject.h"
#include "engine/input/InputSystem.h"
#include "shell/native/AndroidPlugins.h"
#include "shell/native/DesktopWebView.h"
#include "shell/native/NativeTypes.h"
#include "shell/native/SDKAdapter.h"
#include "shell/native/UIAndroidWebView.h"
#include "shell/native/UIWebView.h"
#include "tests/support/EngineFixture.h"

// The JVM lives until exit and keeps what it allocated; those blocks are not
// leaks of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libjvm.so\nleak:libjava.so\n"; }
// Nor are races within the JVM's own uninstrumented threads.
extern "C" const char* __tsan_default_suppressions() { return "race:libjvm.so\nrace:libjava.so\n"; }

namespace skiff {
namespace {

using shell::AndroidPlugins;
using shell::SDKAdapter;
using Message = std::pair<std::string, std::string>;

// One JVM for the whole process (JNI allows no second one); it lives until exit.
JavaVM* StartJvm() {
  // The initializer runs once, so a failed start is remembered too: later calls get the same null
  // and their SetUp stops at its ASSERT.
  static JavaVM* vm = [] {
    std::string classpath = std::string("-Djava.class.path=") + SKIFF_TEST_CLASSPATH;
    // JNI takes mutable char pointers, hence data() and the const_cast. The -Xrs option makes the
    // JVM use fewer operating system signals, which leaves more of them to the test process.
    JavaVMOption options[] = {{classpath.data(), nullptr}, {const_cast<char*>("-Xrs"), nullptr}};
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = 2;
    args.options = options;
    JavaVM* made = nullptr;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&made, reinterpret_cast<void**>(&env), &args) != JNI_OK) return static_cast<JavaVM*>(nullptr);
    return made;
  }();
  return vm;
}

// Gives a test a running engine, an adapter wired to AndroidPlugins and a list of the messages it
// received. The VM is set before the plugins are created, because they reach their activity
// through JNI.
class AndroidPluginsTest : public test::EngineTest {
 protected:
  void RegisterTypes() override {
    EngineTest::RegisterTypes();
    shell::RegisterNativeTypes();
  }
  void SetUp() override {
    EngineTest::SetUp();
    JavaVM* vm = StartJvm();
    ASSERT_NE(vm, nullptr) << "the JDK's JVM did not start";
    JavaObject::SetVM(vm);
    // The test activity is a plain Java object, so the field type used for the lookup has to
    // change along with the class name.
    AndroidPlugins::playerClass = "skiff/test/Activity";
    AndroidPlugins::activityType = "Ljava/lang/Object;";
    AndroidPlugins::STREAM_PATH = "jar:file:///app.apk!/assets/";
    // Java addresses its messages by object name, so the adapter has to live on an object called
    // GO_NAME.
    mAdapter = SceneObject::Create(SDKAdapter::GO_NAME)->AddComponent<SDKAdapter>();
    mAdapter->SetPlugins(std::make_unique<AndroidPlugins>());
    mAdapter->SetReceiver([this](const std::string& k, const std::string& p) { mMessages.emplace_back(k, p); });
    // Throws away whatever the setup itself made Java log, so a test compares only its own calls.
    Drain();
  }
  void TearDown() override {
    // The sink may hold references to locals of a finished test and to this fixture, so it is
    // unbound first, while the VM is still set.
    JavaObject::BindMessageSink("skiff/test/Activity", "sendMessage", nullptr);
    AndroidPlugins::playerClass = "skiff/SkiffPlayer";
    AndroidPlugins::activityType = "Landroid/app/Activity;";
    AndroidPlugins::STREAM_PATH.clear();
    shell::UIAndroidWebView::bridgeClass = "skiff/WebViewBridge";
    // The engine goes down before the VM pointer is cleared, so objects that release Java
    // references on destruction can still reach JNI.
    EngineTest::TearDown();
    JavaObject::SetVM(nullptr);  // the next tests run as on a desktop
  }
  // The calls the Java side saw since the last drain, joined by ';'.
  std::string Drain() {
    JNIEnv* env = JavaObject::Env();
    jclass cls = env->FindClass("skiff/test/Activity");
    // The signature describes a static method without arguments that returns a String.
    jmethodID drain = env->GetStaticMethodID(cls, "drain", "()Ljava/lang/String;");
    auto s = static_cast<jstring>(env->CallStaticObjectMethod(cls, drain));
    const char* chars = env->GetStringUTFChars(s, nullptr);
    // The characters are copied before they are released. The local references are deleted by hand
    // because this thread never returns into Java, where they would be freed automatically.
    std::string out = chars;
    env->ReleaseStringUTFChars(s, chars);
    env->DeleteLocalRef(s);
    env->DeleteLocalRef(cls);
    return out;
  }

  SDKAdapter* mAdapter = nullptr;
  std::vector<Message> mMessages;
};

TEST_F(AndroidPluginsTest, EveryNativeMethodIsCalledWithJavaTypes) {
  ASSERT_TRUE(static_cast<AndroidPlugins*>(mAdapter->plugins())->activity());
  mAdapter->Logout();
  mAdapter->Purchase("{\"id\":1}");
  mAdapter->Upload("{}", 3);
  mAdapter->SetTDEvent("launch_game");
  mAdapter->SetTDAccount("u1");
  mAdapter->SetTDServer("s1");
  mAdapter->SetTDName("Ann");
  mAdapter->SetTDLevel(-4);
  mAdapter->SetTDReward("gold", 5);
  mAdapter->SetTDConsume("gem", 6);
  mAdapter->CopyText("hi");
  // The key press goes through the input system and needs frames to take effect, which is why
  // exit() stands last in the log.
  mEngine->System<InputSystem>().Key(27);
  Step(2);
  // The log names the Java type of each argument, so a number passed as a string or a wrong
  // signature would show up here.
  EXPECT_EQ(Drain(),
            "logout();purchase(String {\"id\":1});upload(String {}, int 3);setTDEvent(String launch_game);"
            "setTDAccount(String u1);setTDServer(String s1);setTDName(String Ann);setTDLevel(int -4);"
            "setTDReward(String gold, int 5);setTDConsume(String gem, int 6);copyText(String hi);exit()");
}

TEST_F(AndroidPluginsTest, LoadAssetPassesThePathBelowThePackedRootAndFailuresGiveNothing) {
  // STREAM_PATH is cut from the front, leaving "ab/v.txt" for Java. The names below do not start
  // with it and are passed as they are.
  EXPECT_EQ(mAdapter->LoadAssetText("jar:file:///app.apk!/assets/ab/v.txt"), "bytes of ab/v.txt");
  EXPECT_EQ(mAdapter->LoadAssetText("missing.txt"), "");
  // Java throws for this name. The exception is logged with the method name and the caller gets an
  // empty string, the same result as for a missing asset.
  EXPECT_EQ(mAdapter->LoadAssetText("boom"), "");
  EXPECT_EQ(Drain(), "loadAsset(String ab/v.txt);loadAsset(String missing.txt);loadAsset(String boom)");
  EXPECT_TRUE(mConsole->Contains("Call Native Failed: loadAsset\njava.lang.IllegalStateException: no asset service"))
      << mConsole->Dump();
  // A method that does not exist fails already at the lookup, and this too ends in the log and not
  // in a crash.
  mAdapter->plugins()->Call("noSuchMethod", {std::string("x")});
  EXPECT_NE(mConsole->Dump().find("Call Native Failed: noSuchMethod\njava.lang.NoSuchMethodError"), std::string::npos)
      << mConsole->Dump();
}

TEST_F(AndroidPluginsTest, AMessageFromJavaReachesTheReceiverWithItsFirstTwoFields) {
  std::vector<std::string> targets;
  std::string error;
  // This sink hands the text on directly, without waiting for a frame, so the answer to Login is
  // there without a Step.
  ASSERT_TRUE(JavaObject::BindMessageSink(
      "skiff/test/Activity", "sendMessage",
      [&](const std::string& object, const std::string& method, const std::string& text) {
        targets.push_back(object + "." + method);
        if (object == SDKAdapter::GO_NAME && method == "OnMessage") mAdapter->OnMessage(text);
      },
      &error))
      << error;
  mAdapter->Login();
  EXPECT_EQ(Drain(), "login()");
  EXPECT_EQ(targets, (std::vector<std::string>{"SDKAdapter.OnMessage"}));
  EXPECT_EQ(mMessages, (std::vector<Message>{{"LOGIN_SUCCEED", "u1"}}));
}

TEST_F(AndroidPluginsTest, WithAJavaVmTheAdapterCallsTheActivityAndJavasMessagesArriveNextFrame) {
  mAdapter->Initialize();
  ASSERT_NE(dynamic_cast<AndroidPlugins*>(mAdapter->plugins()), nullptr);
  mAdapter->Login();
  // Java has logged the call by now, but its answer is still queued.
  EXPECT_EQ(Drain(), "login()");
  EXPECT_TRUE(mMessages.empty());  // Java may call from any thread: it waits for the frame
  Step();
  EXPECT_EQ(mMessages, (std::vector<Message>{{"LOGIN_SUCCEED", "u1"}}));
}

TEST_F(AndroidPluginsTest, TheWebViewCallsItsJavaBridgeAndThePageAnswersTheActionByPath) {
  mAdapter->Initialize();  // binds the player's message call
  shell::UIAndroidWebView::bridgeClass = "skiff/test/WebViewBridge";
  SceneObject* parent = SceneObject::Create("UI");
  SceneObject* page = SceneObject::Create("Page");
  // With a parent the object's path is "UI/Page". Java is given this path and uses it to address
  // the page's answer.
  page->transform()->SetParent(parent->transform());
  auto* web = page->AddComponent<shell::UIWebView>();
  std::vector<std::string> bought;
  web->RegistJS("buy", [&](const std::string& arg) { bought.push_back(arg); });
  web->CallJS("f", "before");  // no view yet: nothing
  // The margins are set before Show, which passes them on in the order top, bottom, left, right.
  web->top = 1, web->bottom = 2, web->left = 3, web->right = 4;
  web->Show();
  ASSERT_NE(dynamic_cast<shell::UIAndroidWebView*>(web->webview()), nullptr);
  web->Load("https://example.invalid/notice");
  web->CallJS("buy", "item=3&n=2");
  web->Close();
  EXPECT_EQ(Drain(),
            "registCallBackGameObjectName(String UI/Page);show(int 1, int 2, int 3, int 4);"
            "loadUrl(String https://example.invalid/notice);callJs(String buy, String item=3&n=2);close()");
  // The answer to callJs was queued and is delivered in this frame. The action is chosen by its
  // registered name, "buy", and gets only the argument.
  Step();
  EXPECT_EQ(bought, (std::vector<std::string>{"item=3&n=2"}));

  // A message for no receiver is logged, not lost silently.
  shell::SDKAdapter::DeliverNativeMessage("UI/Nobody", "OnJsCall", "x");
  EXPECT_TRUE(mConsole->Contains("Native message to UI/Nobody.OnJsCall has no receiver")) << mConsole->Dump();

  // Without the plugin's bridge class the desktop view stands in.
  shell::UIAndroidWebView::bridgeClass = "skiff/test/NoSuchBridge";
  auto* other = SceneObject::Create("Other")->AddComponent<shell::UIWebView>();
  // Show does not fail when the bridge class cannot be found: it logs the Java error and creates
  // the desktop view.
  other->Show();
  EXPECT_NE(dynamic_cast<shell::DesktopWebView*>(other->webview()), nullptr);
  EXPECT_NE(mConsole->Dump().find("WebView: no skiff/test/NoSuchBridge: java.lang.NoClassDefFoundError"),
            std::string::npos)
      << mConsole->Dump();
}

}  // namespace
}  // namespace skiff
