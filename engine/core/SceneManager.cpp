/*
 * Passes scene requests on to the engine, builds a scene's objects from its registered JSON and
 * calls the listeners. LoadScene builds nothing itself; BuildScene and NotifyLoaded are separate
 * steps for the engine, building first, so that listeners find the new objects. The listeners are
 * held by an engine system, so they and their ids belong to one engine.
 */
#include "engine/core/SceneManager.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"

namespace skiff {

SKIFF_DEFINE_STATIC_CLASS(SceneManager) {
  t.describe("Scenes, built from the built-in resources by index.");
  t.staticMethod("LoadScene", &SceneManager::LoadScene,
                 "Replaces the loaded scene with scene `index` at the end of the frame.")
      .params("index");
  t.staticProperty("activeSceneIndex", &SceneManager::activeSceneIndex, nullptr,
                   "The index of the loaded scene; -1 before the first.");
  t.staticMethod("OnSceneLoaded", &SceneManager::OnSceneLoaded,
                 "Calls the function with the index after each scene was built; returns an id for RemoveListener.")
      .params("listener");
  t.staticMethod("RemoveListener", &SceneManager::RemoveListener, "Removes a scene-loaded listener by its id.")
      .params("id");
}

namespace {
struct SceneListeners : EngineSystem {
  explicit SceneListeners(Engine&) {}
  std::vector<std::pair<int, std::function<void(int)>>> list;
  int nextId = 1;
};
}  // namespace

void SceneManager::LoadScene(int index) {
  if (Engine* e = Engine::Instance()) e->RequestSceneLoad(index);
}

int SceneManager::activeSceneIndex() {
  Engine* e = Engine::Instance();
  return e ? e->activeSceneIndex() : -1;
}

int SceneManager::OnSceneLoaded(std::function<void(int)> listener) {
  auto& s = Engine::Instance()->System<SceneListeners>();
  s.list.emplace_back(s.nextId, std::move(listener));
  // The counter only goes up, so the id of a removed listener does not come to name a later one.
  return s.nextId++;
}

void SceneManager::RemoveListener(int id) {
  auto& s = Engine::Instance()->System<SceneListeners>();
  std::erase_if(s.list, [id](const auto& e) { return e.first == id; });
}

void SceneManager::BuildScene(int index) {
  const nlohmann::json* scene = Resources::Scene(index);
  if (!scene) {
    // Scene 0 may be absent: nothing is built and no error is logged.
    if (index != 0) Console::Error("Scene " + std::to_string(index) + " is not among the built-in resources");
    return;
  }
  const std::string label = "scene " + std::to_string(index);
  // contains() has to come first, because the const operator[] of the JSON library requires the
  // key to exist.
  if (!scene->contains("objects") || !(*scene)["objects"].is_array()) {
    Console::Error(label + " has no \"objects\" array");
    return;
  }
  for (const auto& node : (*scene)["objects"]) {
    std::string error;
    // A node that fails is reported and the loop goes on, so the rest of the scene still appears.
    if (!TemplateBuilder::Build(node, nullptr, ObjectSpace::Scene, index, true, label, &error))
      Console::Error("Cannot build " + label + ": " + error);
  }
}

void SceneManager::NotifyLoaded(int index) {
  // Because of the copy, a listener removed during the loop is still called this time, and one
  // added during it waits for the next scene.
  auto list = Engine::Instance()->System<SceneListeners>().list;  // listeners may unsubscribe
  for (auto& [id, fn] : list) fn(index);
}

}  // namespace skiff
