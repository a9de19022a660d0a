/*
 * Stores parsed JSON for templates by name and for scenes by index, and builds template objects
 * from it on demand. The JSON sits in a process-wide registry that can be filled without an
 * engine, whereas built objects are cached in an engine system, so each engine builds its own.
 * Load asks that cache first, then the registry, and leaves the building to TemplateBuilder.
 */
#include "engine/core/Resources.h"

#include <map>
#include <unordered_map>

#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Template.h"

namespace skiff {

SKIFF_DEFINE_STATIC_CLASS(Resources) {
  t.describe("Built-in templates and scenes compiled into the program.");
  t.staticMethod("Load", &Resources::Load,
                 "The inert template object of a built-in template (copy it with Instantiate), or nil.")
      .params("name");
  t.staticMethod("HasTemplate", &Resources::HasTemplate, "Whether a built-in template has this name.").params("name");
  t.staticMethod("AddTemplate", &Resources::AddTemplate,
                 "Registers template JSON under a name; a later registration replaces it.")
      .params("name", "json");
  t.staticMethod("AddScene", &Resources::AddScene, "Registers a scene's JSON under its index.").params("index", "json");
}

namespace {
struct Registry {
  std::unordered_map<std::string, nlohmann::json> templates;
  std::map<int, nlohmann::json> scenes;
};
// Created on first use, so registrations made during static initialization find it ready.
Registry& registry() {
  static Registry r;
  return r;
}

// Malformed text is reported and comes back as a discarded value; the callers then keep what was
// registered before.
nlohmann::json Parse(const std::string& what, std::string_view text) {
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) Console::Error("Built-in resource " + what + " is not valid JSON");
  return j;
}

// The engine's built template objects.
struct LoadedTemplates : EngineSystem {
  explicit LoadedTemplates(Engine&) {}
  // Weak references, so the cache keeps no object alive; one that was destroyed reads null and the
  // next Load builds it anew.
  std::unordered_map<std::string, ObjectRef<SceneObject>> objects;
};
}  // namespace

void Resources::AddTemplate(const std::string& name, std::string_view json) {
  auto j = Parse(name, json);
  if (!j.is_discarded()) registry().templates[name] = std::move(j);
}

void Resources::AddScene(int index, std::string_view json) {
  auto j = Parse("scene " + std::to_string(index), json);
  if (!j.is_discarded()) registry().scenes[index] = std::move(j);
}

bool Resources::HasTemplate(const std::string& name) { return registry().templates.count(name) > 0; }

SceneObject* Resources::Load(const std::string& name) {
  Engine* e = Engine::Instance();
  if (!e) return nullptr;
  auto& cache = e->System<LoadedTemplates>().objects;
  // An unknown name gets an empty entry here, which reads null and falls through to the registry.
  // While a built object lives, the registry is not consulted.
  if (SceneObject* o = cache[name].get()) return o;
  auto it = registry().templates.find(name);
  if (it == registry().templates.end()) return nullptr;
  std::string error;
  SceneObject* o = TemplateBuilder::Build(it->second, nullptr, ObjectSpace::Template, -1, false, name, &error);
  if (!o) Console::Error("Built-in template " + name + " is malformed: " + error);
  // A failed build stores null, so the next Load tries again and reports again.
  cache[name] = o;
  return o;
}

// The pointer leads into the registry. Adding other scenes leaves it valid, as std::map does not
// move its elements, but registering the same index again changes the JSON behind it.
const nlohmann::json* Resources::Scene(int index) {
  auto it = registry().scenes.find(index);
  return it == registry().scenes.end() ? nullptr : &it->second;
}

}  // namespace skiff
