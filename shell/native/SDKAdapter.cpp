/*
 * Links the scripts to a replaceable set of native plugins and runs the order request. Outgoing
 * calls reach the plugins by method name and do nothing when none are set. Answers come back as
 * text: Java's pass through the work queue's mailbox, the desktop plugins' through mPending, and
 * those for the adapter end in OnMessage, which splits them for the receiver. RunOrder feeds its
 * outcome into the same OnMessage, so the scripts get order results and native messages alike.
 */
#include "shell/native/SDKAdapter.h"

#include <nlohmann/json.hpp>

#include "engine/android/JavaObject.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/net/WebRequest.h"
#include "engine/platform/Platform.h"
#include "engine/thread/WorkQueue.h"
#include "shell/native/AndroidPlugins.h"
#include "shell/native/DefaultPlugins.h"
#include "shell/native/UIWebView.h"
#include "shell/util/Util.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(SDKAdapter, Behaviour::StaticType()) {
  t.describe("Where the host talks to the native services.");
  t.constant("GO_NAME", std::string(SDKAdapter::GO_NAME), "The name of the adapter's object.");
  t.constant("LUA_RECEIVER", std::string(SDKAdapter::LUA_RECEIVER), "The script function native messages go to.");
  t.staticMethod("GetInstance", &SDKAdapter::Instance, "The adapter, created on first use.");
  t.method("Initialize", &SDKAdapter::Initialize, "Connects the native services.");
  t.method("Login", &SDKAdapter::Login, "Starts the account login; the result arrives as a message.");
  t.method("Logout", &SDKAdapter::Logout, "Logs the account out.");
  t.method("Purchase", &SDKAdapter::Purchase, "Starts a purchase described by a JSON text.").params("json");
  t.method("Upload", &SDKAdapter::Upload, "Reports a JSON text of the given kind.").params("json", "type");
  t.method("SetTDEvent", &SDKAdapter::SetTDEvent, "Sends an analytics event by id.").params("id");
  t.method("SetTDAccount", &SDKAdapter::SetTDAccount, "Sets the analytics account.").params("uid");
  t.method("SetTDServer", &SDKAdapter::SetTDServer, "Sets the analytics server.").params("val");
  t.method("SetTDName", &SDKAdapter::SetTDName, "Sets the analytics player name.").params("val");
  t.method("SetTDLevel", &SDKAdapter::SetTDLevel, "Sets the analytics player level.").params("val");
  t.method("SetTDReward", &SDKAdapter::SetTDReward, "Reports a reward.").params("flag", "val");
  t.method("SetTDConsume", &SDKAdapter::SetTDConsume, "Reports a consumption.").params("flag", "val");
  t.method("CopyText", &SDKAdapter::CopyText, "Puts a text on the clipboard.").params("text");
  // LoadAsset's "absent" has no script form apart from LoadAssetText's empty string.
  t.method("LoadAssetText", &SDKAdapter::LoadAssetText, "A shipped file's text; empty when it is absent.")
      .params("path");
  t.method("Order", &SDKAdapter::Order, "Registers an order; ORDER_SUCCEED or ORDER_FAILED follows.")
      .params("url", "param");
  t.method("OnMessage", &SDKAdapter::OnMessage, "Hands a KIND|PAYLOAD message to the scripts.").params("param");
}

SDKAdapter* SDKAdapter::Instance() {
  if (SDKAdapter* a = mInstance.get()) return a;
  SceneObject* go = SceneObject::Create(GO_NAME);
  DontDestroyOnLoad(go);
  auto* adapter = go->AddComponent<SDKAdapter>();
  // Stored before Initialize runs, so a call to Instance from within it finds this adapter instead
  // of creating a second one.
  mInstance = adapter;
  adapter->Initialize();
  return adapter;
}

void SDKAdapter::Initialize() {
  // Inside an Android application a Java VM runs: the activity's methods
  // answer, and Java's messages come back through the player class.
  if (JavaObject::vm()) {
    // Bound before the plugins are initialized, so a message sent during their start already has a
    // way in.
    BindNativeMessages();
    SetPlugins(std::make_unique<AndroidPlugins>());
    return;
  }
  // Desktop builds have no activity to call: the desktop plugins answer,
  // their messages coming back as a device's would.
  auto plugins = std::make_unique<DefaultPlugins>();
  ObjectRef<SDKAdapter> self = this;
  plugins->SetSender([self](const std::string& message) {
    // Only queues: handing the message over here could run the receiver inside the very call that
    // caused it. mPending has no lock, so the sender has to run on Update's thread.
    if (SDKAdapter* a = self.get()) a->mPending.push_back(message);
  });
  SetPlugins(std::move(plugins));
}

void SDKAdapter::BindNativeMessages() {
  Engine* engine = Engine::Instance();
  if (!engine) return;
  // Java may call from any of its threads: the message waits for the frame.
  std::string error;
  const bool bound = JavaObject::BindMessageSink(
      AndroidPlugins::playerClass, "sendMessage",
      [mailbox = engine->System<WorkQueue>().mailbox()](const std::string& object, const std::string& method,
                                                        const std::string& text) {
        // The three strings are copied into the closure because it may run after the Java call has
        // returned.
        mailbox->Post([object, method, text] { DeliverNativeMessage(object, method, text); });
      },
      &error);
  if (!bound) Util::LogWarning("Native messages cannot arrive: " + error);
}

void SDKAdapter::DeliverNativeMessage(const std::string& object, const std::string& method, const std::string& text) {
  // The object is looked up on delivery, not when Java called. One that is gone by then ends in
  // the warning below, as does an unknown method or a missing component.
  SceneObject* target = SceneObject::Find(object);
  if (target && method == "OnMessage") {
    if (auto* adapter = target->GetComponent<SDKAdapter>()) return adapter->OnMessage(text);
  }
  if (target && method == "OnJsCall") {
    if (auto* view = target->GetComponent<UIWebView>()) return view->OnJsCall(text);
  }
  Util::LogWarning("Native message to " + object + "." + method + " has no receiver");
}

void SDKAdapter::SetPlugins(std::unique_ptr<INativePlugins> plugins) {
  // The old plugins are destroyed before the new ones initialize. Null is accepted and leaves the
  // adapter without plugins: calls do nothing and LoadAsset returns nothing.
  mPlugins = std::move(plugins);
  if (mPlugins) mPlugins->Initialize();
}

namespace {
void CallOn(INativePlugins* plugins, const char* method, std::vector<NativeArg> args = {}) {
  if (plugins) plugins->Call(method, args);
}
}  // namespace

void SDKAdapter::Login() { CallOn(mPlugins.get(), "login"); }
void SDKAdapter::Logout() { CallOn(mPlugins.get(), "logout"); }
void SDKAdapter::Purchase(const std::string& json) { CallOn(mPlugins.get(), "purchase", {json}); }
void SDKAdapter::Upload(const std::string& json, int type) { CallOn(mPlugins.get(), "upload", {json, type}); }
void SDKAdapter::SetTDEvent(const std::string& id) { CallOn(mPlugins.get(), "setTDEvent", {id}); }
void SDKAdapter::SetTDAccount(const std::string& uid) { CallOn(mPlugins.get(), "setTDAccount", {uid}); }
void SDKAdapter::SetTDServer(const std::string& val) { CallOn(mPlugins.get(), "setTDServer", {val}); }
void SDKAdapter::SetTDName(const std::string& val) { CallOn(mPlugins.get(), "setTDName", {val}); }
void SDKAdapter::SetTDLevel(int val) { CallOn(mPlugins.get(), "setTDLevel", {val}); }
void SDKAdapter::SetTDReward(const std::string& flag, int val) { CallOn(mPlugins.get(), "setTDReward", {flag, val}); }
void SDKAdapter::SetTDConsume(const std::string& flag, int val) { CallOn(mPlugins.get(), "setTDConsume", {flag, val}); }
void SDKAdapter::CopyText(const std::string& text) { CallOn(mPlugins.get(), "copyText", {text}); }

std::optional<std::string> SDKAdapter::LoadAsset(const std::string& path) {
  if (!mPlugins) return std::nullopt;
  std::any r = mPlugins->CallResult("loadAsset", {path});
  // The cast matches std::string exactly, so a result without a value or of another type counts as
  // absent, while an empty string counts as present.
  if (auto* bytes = std::any_cast<std::string>(&r)) return std::move(*bytes);
  return std::nullopt;
}

std::string SDKAdapter::LoadAssetText(const std::string& path) { return LoadAsset(path).value_or(std::string()); }

void SDKAdapter::Update() {
  if (Input::GetKeyDown(PlatformKey::ESCAPE)) CallOn(mPlugins.get(), "exit");
  std::vector<std::string> pending;
  // Swapped out first, because a receiver may trigger further plugin messages, and appending to
  // the vector being looped over could invalidate its iterators. Those messages wait for the next
  // frame.
  pending.swap(mPending);
  for (const std::string& message : pending) OnMessage(message);
}

void SDKAdapter::OnMessage(const std::string& param) {
  Util::Log("SDK Message: " + param);
  // For example, "PAY|a|b" has bars at 3 and 5: the kind is "PAY", the payload is the one
  // character from 4, "a", and the rest is dropped. Without a bar the whole text is the kind and
  // the payload stays empty.
  const size_t bar = param.find('|');
  const std::string kind = param.substr(0, bar);
  std::string payload;
  if (bar != std::string::npos) {
    const size_t next = param.find('|', bar + 1);
    payload = param.substr(bar + 1, next == std::string::npos ? std::string::npos : next - bar - 1);
  }
  if (mReceiver)
    mReceiver(kind, payload);
  else
    Util::CallLuaFunction(LUA_RECEIVER, kind, payload);
}

namespace {
// A form value: texts as they are, anything else as its JSON text.
std::string FormText(const nlohmann::ordered_json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }
}  // namespace

void SDKAdapter::Order(const std::string& url, const std::string& param) { StartTask(this, RunOrder(url, param)); }

// The coroutine outlives the Order call that starts it, so both texts are taken by value;
// references could dangle after the wait.
Task SDKAdapter::RunOrder(std::string url, std::string param) {
  // The order's values (account, amounts, signatures) stay out of the log.
  nlohmann::ordered_json fields = nlohmann::ordered_json::parse(param, nullptr, false);
  std::string names;
  if (fields.is_object())
    for (const auto& [key, value] : fields.items()) names += (names.empty() ? "" : ",") + key;
  Util::Log("Request Order: " + url + " \nfields:" + names);
  // Parsing ran with exceptions off, so malformed text arrives here as a discarded value and fails
  // just as an array or a plain number does: nothing is sent.
  if (!fields.is_object()) {
    OnMessage("ORDER_FAILED|" + param);
    co_return;
  }
  std::vector<std::pair<std::string, std::string>> form;
  // Keys keep their order from the text: {"id":7,"name":"x"} becomes id=7 and name=x, the string
  // without its quotes.
  for (const auto& [key, value] : fields.items()) form.emplace_back(key, FormText(value));
  auto req = WebRequest::PostForm(url, std::move(form));
  req->Send();
  co_await *req;
  if (req->isError()) {
    // Copied out because the request is released before the receiver runs.
    const std::string error = req->error();
    Util::Log("Web Request Failed: " + error);
    req.reset();
    OnMessage("ORDER_FAILED|" + param);
    co_return;
  }
  const std::string body = req->text();
  Util::Log("Web Request Result: " + body);
  const size_t comma = body.find(',');
  // Success needs a first field of exactly "0". "1,denied" fails with the body in the message, and
  // so does an empty body; "0" without a comma passes.
  if (body.substr(0, comma) != "0") {
    OnMessage("ORDER_FAILED|" + body);
    co_return;
  }
  std::string second;
  if (comma != std::string::npos) {
    // For "0,A17,x" the commas are at 1 and 5, so second is the three characters from 2, "A17".
    const size_t next = body.find(',', comma + 1);
    second = body.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
  }
  // With a product_id of 7 and the reply above, the message is "ORDER_SUCCEED|A17,7". Without that
  // field nothing follows the comma, which is sent either way.
  const auto product = fields.find("product_id");
  OnMessage("ORDER_SUCCEED|" + second + "," + (product == fields.end() ? std::string() : FormText(*product)));
}

}  // namespace skiff::shell
