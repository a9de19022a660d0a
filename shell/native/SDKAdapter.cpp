#include "shell/native/SDKAdapter.h"

#include "engine/core/Engine.h"
#include "shell/native/DefaultPlugins.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(SDKAdapter, Behaviour::StaticType()) {
  t.describe("Where the host talks to the native services.");
  t.constant("GO_NAME", std::string(SDKAdapter::GO_NAME), "The name of the adapter's object.");
  t.constant("LUA_RECEIVER", std::string(SDKAdapter::LUA_RECEIVER), "The script function native messages go to.");
  t.staticMethod("GetInstance", &SDKAdapter::Instance, "The adapter, created on first use.");
  t.method("Initialize", &SDKAdapter::Initialize, "Connects the native services.");
  t.method("SetTDEvent", &SDKAdapter::SetTDEvent, "Sends an analytics event by id.").params("id");
  // LoadAsset's "absent" has no script form apart from LoadAssetText's empty string.
  t.method("LoadAssetText", &SDKAdapter::LoadAssetText, "A shipped file's text; empty when it is absent.")
      .params("path");
}

SDKAdapter* SDKAdapter::Instance() {
  if (SDKAdapter* a = mInstance.get()) return a;
  SceneObject* go = SceneObject::Create(GO_NAME);
  DontDestroyOnLoad(go);
  auto* adapter = go->AddComponent<SDKAdapter>();
  mInstance = adapter;
  adapter->Initialize();
  return adapter;
}

void SDKAdapter::Initialize() {
  // Desktop builds have no activity to call: the default plugins answer.
  mPlugins = std::make_unique<DefaultPlugins>();
  mPlugins->Initialize();
}

void SDKAdapter::SetTDEvent(const std::string& id) {
  if (mPlugins) mPlugins->Call("setTDEvent", {id});
}

std::optional<std::string> SDKAdapter::LoadAsset(const std::string& path) {
  if (!mPlugins) return std::nullopt;
  std::any r = mPlugins->CallResult("loadAsset", {path});
  if (auto* bytes = std::any_cast<std::string>(&r)) return std::move(*bytes);
  return std::nullopt;
}

std::string SDKAdapter::LoadAssetText(const std::string& path) { return LoadAsset(path).value_or(std::string()); }

}  // namespace skiff::shell
