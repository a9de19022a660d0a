/*
 * Drives the SDK adapter from both ends: calls made on it must arrive at the native plugin side,
 * and text handed to OnMessage must arrive at the scripts' receiver. The fixture collects the two
 * directions in separate lists, mCalls for outgoing calls and mMessages for key and payload pairs.
 * Tests that call Record swap in a recording plugin; the rest run against the default desktop
 * plugins, whose answers need a Step before they show up. The order tests add a local HTTP server
 * and step the engine until its answer has become a message.
 */
#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "engine/core/Files.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Platform.h"
#include "shell/core/AppConst.h"
#include "shell/native/DefaultPlugins.h"
#include "shell/native/NativeTypes.h"
#include "shell/native/SDKAdapter.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TestHttpServer.h"

namespace skiff {
namespace {

using shell::NativeArg;
using shell::SDKAdapter;
using Message = std::pair<std::string, std::string>;

// The native side as a device's activity sees it: every call with its arguments.
class RecordingPlugins : public shell::INativePlugins {
 public:
  // The list is borrowed from the fixture. SetPlugins takes ownership of this object, so the calls
  // have to live outside it to be readable by the test.
  explicit RecordingPlugins(std::vector<std::pair<std::string, std::vector<NativeArg>>>* calls) : mCalls(calls) {}
  void Initialize() override {}
  void Call(const std::string& method, const std::vector<NativeArg>& args) override {
    mCalls->emplace_back(method, args);
  }
  // Goes into the same list as Call, so a recorded entry does not tell which of the two was used.
  // The empty result stands for a native side with nothing to return.
  std::any CallResult(const std::string& method, const std::vector<NativeArg>& args) override {
    mCalls->emplace_back(method, args);
    return {};
  }

 private:
  std::vector<std::pair<std::string, std::vector<NativeArg>>>* mCalls;
};

class SDKAdapterTest : public test::EngineTest {
 protected:
  void RegisterTypes() override {
    EngineTest::RegisterTypes();
    shell::RegisterNativeTypes();
  }
  void SetUp() override {
    EngineTest::SetUp();
    // A static setting that outlives the engine, which is why TearDown resets AppConst.
    shell::AppConst::IsLogger = true;
    mAdapter = SceneObject::Create(SDKAdapter::GO_NAME)->AddComponent<SDKAdapter>();
    mAdapter->Initialize();
    // The receiver captures the fixture and keeps arrival order, so the expected lists below check
    // order as well as content.
    mAdapter->SetReceiver([this](const std::string& k, const std::string& p) { mMessages.emplace_back(k, p); });
  }
  // The engine goes down first, while the test's settings still hold; the static settings are
  // reset afterwards so the next test does not inherit them.
  void TearDown() override {
    EngineTest::TearDown();
    shell::AppConst::Reset();
  }
  // Replaces the plugins the adapter got in Initialize, so it has to come after SetUp. Without
  // this call the adapter keeps its DefaultPlugins.
  void Record() { mAdapter->SetPlugins(std::make_unique<RecordingPlugins>(&mCalls)); }

  SDKAdapter* mAdapter = nullptr;
  std::vector<Message> mMessages;
  std::vector<std::pair<std::string, std::vector<NativeArg>>> mCalls;
};

TEST_F(SDKAdapterTest, EveryOperationCallsItsNativeMethodWithTypedArguments) {
  Record();
  // One row is an operation, the native method name it must produce and the exact argument list.
  // Names are compared as text, so a changed spelling on the adapter's side fails here.
  struct Case {
    std::function<void(SDKAdapter*)> run;
    std::string method;
    std::vector<NativeArg> args;
  };
  const std::vector<Case> cases = {
      {[](SDKAdapter* a) { a->Login(); }, "login", {}},
      {[](SDKAdapter* a) { a->Logout(); }, "logout", {}},
      {[](SDKAdapter* a) { a->Purchase("{\"id\":1}"); }, "purchase", {std::string("{\"id\":1}")}},
      {[](SDKAdapter* a) { a->Upload("{}", 3); }, "upload", {std::string("{}"), 3}},
      {[](SDKAdapter* a) { a->SetTDEvent("launch_game"); }, "setTDEvent", {std::string("launch_game")}},
      {[](SDKAdapter* a) { a->SetTDAccount("u1"); }, "setTDAccount", {std::string("u1")}},
      {[](SDKAdapter* a) { a->SetTDServer("s1"); }, "setTDServer", {std::string("s1")}},
      {[](SDKAdapter* a) { a->SetTDName("Ann"); }, "setTDName", {std::string("Ann")}},
      {[](SDKAdapter* a) { a->SetTDLevel(-4); }, "setTDLevel", {-4}},
      {[](SDKAdapter* a) { a->SetTDReward("gold", 5); }, "setTDReward", {std::string("gold"), 5}},
      {[](SDKAdapter* a) { a->SetTDConsume("gem", 6); }, "setTDConsume", {std::string("gem"), 6}},
      {[](SDKAdapter* a) { a->CopyText("hi"); }, "copyText", {std::string("hi")}},
      {[](SDKAdapter* a) { a->LoadAsset("ab/x.ab"); }, "loadAsset", {std::string("ab/x.ab")}},
  };
  for (const Case& c : cases) {
    // Cleared for each row so that the size check below counts the calls of this operation alone.
    mCalls.clear();
    c.run(mAdapter);
    // Stops the test before mCalls[0] is read from an empty list.
    ASSERT_EQ(mCalls.size(), 1u) << c.method;
    EXPECT_EQ(mCalls[0].first, c.method);
    EXPECT_EQ(mCalls[0].second, c.args) << c.method;
  }
}

TEST_F(SDKAdapterTest, TheBackKeyInTwoFramesSendsExitTwice) {
  Record();
  auto& input = mEngine->System<InputSystem>();
  input.Key(PlatformKey::ESCAPE);
  // The key is followed by three frames, yet one press must give one exit: the total of two below
  // would be exceeded if the call were repeated per frame.
  Step(3);
  input.Key(PlatformKey::ESCAPE);
  Step(3);
  ASSERT_EQ(mCalls.size(), 2u);
  EXPECT_EQ(mCalls[0].first, "exit");
  EXPECT_EQ(mCalls[1].first, "exit");
  EXPECT_TRUE(mCalls[1].second.empty());
}

TEST_F(SDKAdapterTest, AMessageReachesTheScriptsAsItsFirstTwoFields) {
  // Fields are split at the bar. The third field is dropped, and a missing second field and an
  // empty one both arrive as an empty string. No Step is needed, since OnMessage calls the
  // receiver directly.
  mAdapter->OnMessage("LOGIN_SUCCEED|u7|extra");
  mAdapter->OnMessage("PING");
  mAdapter->OnMessage("PAY|");
  EXPECT_EQ(mMessages, (std::vector<Message>{{"LOGIN_SUCCEED", "u7"}, {"PING", ""}, {"PAY", ""}}));
  EXPECT_TRUE(mConsole->Contains("SDK Message: LOGIN_SUCCEED|u7|extra")) << mConsole->Dump();
}

TEST_F(SDKAdapterTest, TheDesktopStandInAnswersLoginAndPaymentAtTheNextFrame) {
  mAdapter->Login();
  // The bar in the note comes back as a slash. Messages are split at bars, so an unchanged "a|b"
  // would end the payload at "a" when it passes through OnMessage.
  mAdapter->Purchase("{\"product_id\":7,\"note\":\"a|b\"}");
  EXPECT_TRUE(mMessages.empty());  // as from a device: later, on the main thread
  Step();
  EXPECT_EQ(mMessages, (std::vector<Message>{{"LOGIN_SUCCEED", "desktop"},
                                             {"PURCHASE_SUCCEED", "{\"product_id\":7,\"note\":\"a/b\"}"}}));

  mMessages.clear();
  // Also proves that a fixture without Record runs on DefaultPlugins, the type that offers
  // SetStandIn.
  auto* plugins = dynamic_cast<shell::DefaultPlugins*>(mAdapter->plugins());
  ASSERT_NE(plugins, nullptr);
  // With login refused the account "x" must not appear: the failure carries an empty payload,
  // while a failed purchase hands back its own parameter. Logout still succeeds, and CopyText adds
  // no message.
  plugins->SetStandIn({.loginSucceeds = false, .account = "x", .purchaseSucceeds = false});
  mAdapter->Login();
  mAdapter->Purchase("{}");
  mAdapter->Logout();
  mAdapter->CopyText("copied");
  Step();
  EXPECT_EQ(mMessages, (std::vector<Message>{{"LOGIN_FAILED", ""}, {"PURCHASE_FAILED", "{}"}, {"LOGOUT_SUCCEED", ""}}));
  EXPECT_EQ(mEngine->platform().clipboardText(), "copied");
}

TEST_F(SDKAdapterTest, LoadAssetTextReadsPlainFilesAndGivesEmptyForMissingOnes) {
  const std::string path = (mDir.path() / "ver.txt").string();
  ASSERT_TRUE(files::WriteAtomic(path, "1.2.3\n"));
  // The text comes back byte for byte, including the final newline, so callers that compare
  // versions have to trim it themselves.
  EXPECT_EQ(mAdapter->LoadAssetText(path), "1.2.3\n");
  EXPECT_EQ(mAdapter->LoadAssetText((mDir.path() / "none.txt").string()), "");
  EXPECT_FALSE(mAdapter->LoadAsset((mDir.path() / "none.txt").string()).has_value());
}

class OrderTest : public SDKAdapterTest {
 protected:
  // Sends one order and steps until its message arrives. The list is cleared first, so an answer
  // from an earlier order cannot satisfy the wait. The checks are EXPECT because ASSERT cannot be
  // used in a function that returns a value, hence the guarded return for the case where nothing
  // came.
  Message Order(const std::string& url, const std::string& param) {
    mMessages.clear();
    mAdapter->Order(url, param);
    EXPECT_TRUE(StepUntil([&] { return !mMessages.empty(); })) << param;
    EXPECT_EQ(mMessages.size(), 1u) << param;
    return mMessages.empty() ? Message{} : mMessages.back();
  }
  test::TestHttpServer mServer;
};

TEST_F(OrderTest, TheServersAnswerDecidesTheMessage) {
  const std::string param = R"({"uid":"u 1","product_id":7,"amount":"9.50","sign":"s&3"})";
  // A first field of 0 means success. The second field, 123, is joined with product_id 7 from the
  // parameter to give "123,7"; the remaining field is ignored.
  mServer.Serve("/ok", "0,123,rest");
  EXPECT_EQ(Order(mServer.Url("/ok"), param), Message("ORDER_SUCCEED", "123,7"));
  // The form keeps the JSON text's key order and escapes the values.
  auto seen = mServer.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  // The space in "u 1" becomes %20 and the ampersand in "s&3" becomes %26, which keeps it from
  // starting a new form field. The number 7 is written without quotes.
  EXPECT_EQ(seen[0].body, "uid=u%201&product_id=7&amount=9.50&sign=s%263");

  // A refusal passes on the server's whole answer. The failures below have no usable answer, so
  // they return the order's parameter instead, which lets the scripts tell which order failed.
  mServer.Serve("/refused", "5,bad");
  EXPECT_EQ(Order(mServer.Url("/refused"), param), Message("ORDER_FAILED", "5,bad"));
  mServer.SetFault("/broken", test::TestHttpServer::Fault::Status(500));
  EXPECT_EQ(Order(mServer.Url("/broken"), param), Message("ORDER_FAILED", param));
  EXPECT_EQ(Order(mServer.Url("/ok"), "[1,2]"), Message("ORDER_FAILED", "[1,2]"));
  EXPECT_EQ(Order(mServer.Url("/ok"), "{bad"), Message("ORDER_FAILED", "{bad"));
  // The three are /ok, /refused and /broken.
  EXPECT_EQ(mServer.requests().size(), 3u);  // no request for a param that is no object
}

TEST_F(OrderTest, TheLogNamesTheFieldsButNeverTheirValues) {
  mServer.Serve("/ok", "0,55");
  const std::string param = R"({"uid":"secret-uid","product_id":"p9","sign":"secret-sign"})";
  EXPECT_EQ(Order(mServer.Url("/ok"), param), Message("ORDER_SUCCEED", "55,p9"));
  EXPECT_TRUE(mConsole->Contains("Request Order: " + mServer.Url("/ok") + " \nfields:uid,product_id,sign"))
      << mConsole->Dump();
  // Both private values start with the same word, so one search covers uid and sign in the whole
  // log.
  EXPECT_EQ(mConsole->Dump().find("secret"), std::string::npos) << mConsole->Dump();
}

}  // namespace
}  // namespace skiff
