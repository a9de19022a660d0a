#include "engine/anim/ArmatureFactory.h"

#include <map>

namespace skiff {
namespace {
struct Store {
  std::map<std::string, std::shared_ptr<SkeletonData>> skeletons;
  std::map<std::string, std::vector<std::shared_ptr<TextureAtlasData>>> atlases;
};
Store& store() {
  static Store s;
  return s;
}
}  // namespace

void ArmatureFactory::AddSkeletonData(std::shared_ptr<SkeletonData> data, const std::string& name) {
  if (!data) return;
  store().skeletons[name.empty() ? data->name : name] = std::move(data);
}

void ArmatureFactory::AddTextureAtlasData(std::shared_ptr<TextureAtlasData> data, const std::string& name) {
  if (!data) return;
  auto& list = store().atlases[name.empty() ? data->name : name];
  for (const auto& a : list)
    if (a == data) return;
  list.push_back(std::move(data));
}

std::shared_ptr<SkeletonData> ArmatureFactory::GetSkeletonData(const std::string& name) {
  auto it = store().skeletons.find(name);
  return it == store().skeletons.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TextureAtlasData>> ArmatureFactory::GetTextureAtlasData(const std::string& name) {
  auto it = store().atlases.find(name);
  return it == store().atlases.end() ? std::vector<std::shared_ptr<TextureAtlasData>>{} : it->second;
}

bool ArmatureFactory::HasSkeletonData(const std::string& name) { return store().skeletons.count(name) > 0; }

bool ArmatureFactory::HasTextureAtlasData(const std::string& name) { return store().atlases.count(name) > 0; }

void ArmatureFactory::RemoveSkeletonData(const std::string& name, bool dispose) {
  auto it = store().skeletons.find(name);
  if (it == store().skeletons.end()) return;
  auto data = std::move(it->second);
  store().skeletons.erase(it);
  if (dispose && data) data->Dispose();
}

void ArmatureFactory::RemoveTextureAtlasData(const std::string& name, bool dispose) {
  auto it = store().atlases.find(name);
  if (it == store().atlases.end()) return;
  auto list = std::move(it->second);
  store().atlases.erase(it);
  if (dispose)
    for (auto& a : list) a->Dispose();
}

void ArmatureFactory::Clear(bool dispose) {
  Store old = std::move(store());
  store() = Store{};
  if (!dispose) return;
  for (auto& [n, s] : old.skeletons) s->Dispose();
  for (auto& [n, list] : old.atlases)
    for (auto& a : list) a->Dispose();
}

}  // namespace skiff
