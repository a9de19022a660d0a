#include "shell/native/SDKAdapter.h"

#include "engine/core/Engine.h"
#include "shell/native/DefaultPlugins.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(SDKAdapter, Behaviour::StaticType()) {}

SDKAdapter* SDKAdapter::GetInstance() {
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
