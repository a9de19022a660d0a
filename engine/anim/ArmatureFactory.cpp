/*
 * Registers skeleton and atlas data by name in maps held by the running engine, and hands out
 * shared pointers to it. Each function first asks store() for the maps and does nothing, or
 * returns an empty result, when there is no engine. Removal takes entries out of the maps before
 * disposing them, and disposal reaches everyone who still holds the same data.
 */
#include "engine/anim/ArmatureFactory.h"

#include <map>

#include "engine/core/Engine.h"

namespace skiff {
namespace {
// The data is the running engine's, like the armatures built from it.
struct ArmatureStore : EngineSystem {
  explicit ArmatureStore(Engine&) {}
  std::map<std::string, std::shared_ptr<SkeletonData>> skeletons;
  std::map<std::string, std::vector<std::shared_ptr<TextureAtlasData>>> atlases;
};
// Null when no engine runs: nothing is kept then.
ArmatureStore* store() {
  Engine* e = Engine::Instance();
  return e ? &e->System<ArmatureStore>() : nullptr;
}
}  // namespace

void ArmatureFactory::AddSkeletonData(std::shared_ptr<SkeletonData> data, const std::string& name) {
  ArmatureStore* s = store();
  if (!data || !s) return;
  // The key is read before `data` is emptied: std::move is only a cast, and the move happens
  // inside the assignment. With an empty `name`, data named "hero" is stored under "hero".
  s->skeletons[name.empty() ? data->name : name] = std::move(data);
}

void ArmatureFactory::AddTextureAtlasData(std::shared_ptr<TextureAtlasData> data, const std::string& name) {
  ArmatureStore* s = store();
  if (!data || !s) return;
  auto& list = s->atlases[name.empty() ? data->name : name];
  // Compares pointers, not contents: adding the same object twice keeps one entry, while two equal
  // atlases are both kept.
  for (const auto& a : list)
    if (a == data) return;
  list.push_back(std::move(data));
}

std::shared_ptr<SkeletonData> ArmatureFactory::GetSkeletonData(const std::string& name) {
  ArmatureStore* s = store();
  if (!s) return nullptr;
  auto it = s->skeletons.find(name);
  return it == s->skeletons.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TextureAtlasData>> ArmatureFactory::GetTextureAtlasData(const std::string& name) {
  ArmatureStore* s = store();
  if (!s) return {};
  auto it = s->atlases.find(name);
  // Returns a copy of the list, so later adds and removals don't alter what the caller holds.
  return it == s->atlases.end() ? std::vector<std::shared_ptr<TextureAtlasData>>{} : it->second;
}

bool ArmatureFactory::HasSkeletonData(const std::string& name) {
  ArmatureStore* s = store();
  return s && s->skeletons.count(name) > 0;
}

bool ArmatureFactory::HasTextureAtlasData(const std::string& name) {
  ArmatureStore* s = store();
  return s && s->atlases.count(name) > 0;
}

void ArmatureFactory::RemoveSkeletonData(const std::string& name, bool dispose) {
  ArmatureStore* s = store();
  if (!s) return;
  auto it = s->skeletons.find(name);
  if (it == s->skeletons.end()) return;
  auto data = std::move(it->second);
  s->skeletons.erase(it);
  // The data may also be registered under another name or held by a caller; they keep the object
  // but find it disposed and its content null.
  if (dispose && data) data->Dispose();
}

void ArmatureFactory::RemoveTextureAtlasData(const std::string& name, bool dispose) {
  ArmatureStore* s = store();
  if (!s) return;
  auto it = s->atlases.find(name);
  if (it == s->atlases.end()) return;
  auto list = std::move(it->second);
  s->atlases.erase(it);
  if (dispose)
    for (auto& a : list) a->Dispose();
}

void ArmatureFactory::Clear(bool dispose) {
  ArmatureStore* s = store();
  if (!s) return;
  auto skeletons = std::move(s->skeletons);
  auto atlases = std::move(s->atlases);
  // A moved-from map is valid but has no guaranteed contents, so both are cleared explicitly.
  s->skeletons.clear();
  s->atlases.clear();
  if (!dispose) return;
  // Data registered under two names is disposed twice, which is harmless because Dispose only sets
  // the same values again.
  for (auto& [n, data] : skeletons) data->Dispose();
  for (auto& [n, list] : atlases)
    for (auto& a : list) a->Dispose();
}

}  // namespace skiff
