/*
 * Turns template JSON into live scene objects and live objects back into the same JSON; copying an
 * object is the two in a row. Build checks the shape, then CreateNode makes the whole tree while
 * State collects the components with their JSON and the active flags. Only then are fields
 * written, active flags applied and components activated, so a field can refer to an object
 * anywhere in the tree. SerializeContext::RefTo and ResolveContext::Resolve are the two ends of
 * one reference format and must change together.
 */
#include "engine/core/Template.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

#include "engine/core/Console.h"
#include "engine/core/Engine.h"

namespace skiff {
using nlohmann::json;

namespace {

// The key naming a component's type; every other key is a field.
constexpr const char* kTypeKey = "component";

// Walks a template path: names, or "#n" for the n-th child.
SceneObject* Walk(SceneObject* root, std::string_view path) {
  // An empty path gives the root itself, and "#0/#2" goes to the root's first child, then to that
  // child's third. A lone "#" is taken as a name. A failed parse, an index out of range or an
  // unknown name ends the walk with null.
  Transform* cur = root->transform();
  while (cur && !path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.size() > 1 && part[0] == '#') {
      int index = -1;
      auto r = std::from_chars(part.data() + 1, part.data() + part.size(), index);
      cur = r.ec == std::errc() ? cur->GetChild(index) : nullptr;
    } else {
      // The part holds no slash, so Find goes down one level; an empty part, as in "a//b", stays
      // at the same object.
      cur = cur->Find(part);
    }
  }
  return cur ? cur->gameObject() : nullptr;
}

// A component waiting for its field values. `fields` points into the caller's JSON, which must
// stay unchanged until Build is done.
struct Pending {
  Component* component;
  const json* fields;
};

}  // namespace

// What one Build shares across the recursion of CreateNode. `label` refers to the caller's string,
// so a State must not outlive the call.
struct TemplateBuilder::State {
  const std::string& label;
  std::string* error;
  std::vector<Pending> pending;
  // Each object with the active flag it asks for, held back until all fields are written.
  std::vector<std::pair<SceneObject*, bool>> actives;
  void Fail(const std::string& why) {
    if (error) *error = label + ": " + why;
  }
};

namespace {

// Whether the number fits an int. Unsigned values are tested first because is_number_integer is
// true for them too, and reading 18446744073709551615 as int64_t would give -1 and pass.
bool IsInt(const json& j) {
  if (j.is_number_unsigned()) return j.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max());
  if (!j.is_number_integer()) return false;
  const int64_t v = j.get<int64_t>();
  return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

// The node's name for messages (its default when it has none).
std::string NodeName(const json& node) {
  auto it = node.find("name");
  return it != node.end() && it->is_string() ? it->get<std::string>() : std::string("GameObject");
}

// Stops at the first problem, depth first, and writes `why` only if the caller gave one.
// CreateNode reads the JSON without type tests of its own, so a key it starts to use needs a check
// here.
bool CheckNode(const json& node, int depth, std::string* why) {
  auto fail = [why](std::string w) {
    if (why) *why = std::move(w);
    return false;
  };
  if (!node.is_object()) return fail("an object node must be a JSON object");
  // The root has depth 1, so 256 levels pass and a 257th fails. This also bounds the recursion of
  // CreateNode, which runs on checked nodes.
  if (depth > MAX_TEMPLATE_DEPTH)
    return fail("objects are nested more than " + std::to_string(MAX_TEMPLATE_DEPTH) + " deep");
  // Can come before the check of "name", since NodeName falls back to the default for a value that
  // is not a string.
  const std::string name = NodeName(node);
  if (auto it = node.find("name"); it != node.end() && !it->is_string()) return fail("\"name\" must be a string");
  if (auto it = node.find("tag"); it != node.end() && !it->is_string())
    return fail("\"tag\" of " + name + " must be a string");
  if (auto it = node.find("layer"); it != node.end() && !IsInt(*it))
    return fail("\"layer\" of " + name + " must be an int");
  if (auto it = node.find("active"); it != node.end() && !it->is_boolean())
    return fail("\"active\" of " + name + " must be true or false");
  if (auto it = node.find("components"); it != node.end()) {
    if (!it->is_array()) return fail("\"components\" of " + name + " must be an array");
    for (const auto& c : *it) {
      auto type = c.is_object() ? c.find(kTypeKey) : c.end();
      if (!c.is_object() || type == c.end() || !type->is_string())
        return fail("a component of " + name + " has no \"component\" type name");
    }
  }
  if (auto it = node.find("children"); it != node.end()) {
    if (!it->is_array()) return fail("\"children\" of " + name + " must be an array");
    for (const auto& k : *it)
      if (!CheckNode(k, depth + 1, why)) return false;
  }
  return true;
}

}  // namespace

bool CheckTemplate(const json& node, std::string* why) { return CheckNode(node, 1, why); }

// The node was checked by CheckTemplate.
SceneObject* TemplateBuilder::CreateNode(const json& node, Transform* parent, ObjectSpace space, int sceneIndex,
                                         State& st) {
  // Creates the object before its children and the children in array order, which makes sibling
  // indexes agree with the "#n" steps of references.
  const std::string name = NodeName(node);
  const json* comps = node.contains("components") ? &node["components"] : nullptr;
  // The kind of transform is fixed at creation, so only the first component decides it. A
  // "RectTransform" later in the list just has its fields written to whatever transform the object
  // got.
  bool rect = comps && !comps->empty() && (*comps)[0][kTypeKey].get<std::string>() == "RectTransform";
  SceneObject* obj = SceneObject::CreateIn(name, rect, space, sceneIndex);
  if (parent) obj->transform()->SetParent(parent, false);
  if (node.contains("tag")) obj->setTag(node["tag"].get<std::string>());
  if (node.contains("layer")) obj->setLayer(node["layer"].get<int>());
  st.actives.emplace_back(obj, node.contains("active") ? node["active"].get<bool>() : true);
  if (comps) {
    for (const auto& c : *comps) {
      std::string typeName = c[kTypeKey].get<std::string>();
      if (typeName == "Transform" || typeName == "RectTransform") {
        // The object already has its transform, so none is created and the fields go to the
        // existing one.
        st.pending.push_back({obj->transform(), &c});
        continue;
      }
      const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
      // Abstract types are registered without `create`. The component is dropped with its fields,
      // and the rest of the object is still built.
      if (!type || !type->create) {
        Console::Warning(st.label + ": unknown component type " + typeName + " on " + name);
        continue;
      }
      // Build activates the component later, when fields and active flags are in place, and only
      // if hooks are to run.
      Component* added = obj->Attach(type->create(), false);
      st.pending.push_back({added, &c});
    }
  }
  if (node.contains("children"))
    for (const auto& k : node["children"]) CreateNode(k, obj->transform(), space, sceneIndex, st);
  return obj;
}

// Null becomes JSON null, which Resolve reads back as null. A target inside the serialized tree
// becomes a path, so a copy refers to its own parts; anything else keeps its instance id, so the
// copy shares the same live object.
nlohmann::json SerializeContext::RefTo(const Object* target) const {
  if (!target) return nullptr;
  const SceneObject* so = dynamic_cast<const SceneObject*>(target);
  const Component* comp = dynamic_cast<const Component*>(target);
  if (comp) so = comp->gameObject();
  if (so && root && so->transform()->IsChildOf(root->transform())) {
    std::vector<std::string> parts;
    // Collects the steps from the target up and joins them in reverse: child 2 of the root's child
    // 0 yields "#2", "#0" and then "#0/#2". Indexes are used because siblings may share a name.
    // The root itself gives the empty path.
    for (const Transform* t = so->transform(); t != root->transform(); t = t->parent())
      parts.push_back("#" + std::to_string(t->GetSiblingIndex()));
    std::string path;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) path += (path.empty() ? "" : "/") + *it;
    json j = {{"path", path}};
    if (comp && comp->GetTypeInfo()) {
      j["component"] = comp->GetTypeInfo()->name;
      // Several components of one type: say which.
      auto same = so->GetComponents<Component>();
      int nth = 0;
      for (Component* c : same) {
        if (c == comp) break;
        if (c->GetTypeInfo() == comp->GetTypeInfo()) ++nth;
      }
      if (nth) j["index"] = nth;
    }
    return j;
  }
  return {{"id", target->GetInstanceID()}};
}

// Empty until one is installed, so Resolve tests it before calling. Being a function-local static,
// it exists on first use, whatever the order of static initialization.
std::function<Object*(const nlohmann::json&)>& ResolveContext::AssetResolver() {
  static std::function<Object*(const nlohmann::json&)> resolver;
  return resolver;
}

// The keys are tried in the order path, id, asset, and the first usable one decides: a path that
// leads nowhere gives null without a look at the id.
Object* ResolveContext::Resolve(const nlohmann::json& j) const {
  if (!j.is_object()) return nullptr;
  if (j.contains("path") && j["path"].is_string()) {
    if (!root) return nullptr;
    SceneObject* o = Walk(root, j["path"].get<std::string>());
    if (!o || !j.contains("component")) return o;
    if (!j["component"].is_string()) return nullptr;
    const TypeInfo* type = TypeRegistry::Instance().Find(j["component"].get<std::string>());
    if (!type) return nullptr;
    int nth = 0;
    if (j.contains("index")) {
      if (!IsInt(j["index"])) return nullptr;
      nth = j["index"].get<int>();
    }
    for (auto& c : o->components()) {
      const TypeInfo* t = c->GetTypeInfo();
      // The count goes down only on a type match, because && stops earlier otherwise. With index 1
      // the first match lowers it to 0 and the second is returned.
      if (t && t->IsA(type) && nth-- == 0) return c.get();
    }
    return nullptr;
  }
  if (j.contains("id") && j["id"].is_number_integer()) return Object::FindByInstanceID(j["id"].get<int>());
  if (j.contains("asset") && AssetResolver()) return AssetResolver()(j);
  return nullptr;
}

SceneObject* TemplateBuilder::Build(const json& node, Transform* parent, ObjectSpace space, int sceneIndex,
                                    bool runHooks, const std::string& label, std::string* error) {
  State st{label, error, {}, {}};
  std::string why;
  if (!CheckTemplate(node, &why)) {
    st.Fail(why);
    return nullptr;
  }
  // From here on the build succeeds: unknown components, unknown fields and bad values are only
  // logged.
  SceneObject* root = CreateNode(node, parent, space, sceneIndex, st);
  ResolveContext ctx{root};
  for (const Pending& p : st.pending) {
    const TypeInfo* type = p.component->GetTypeInfo();
    // This pass only reports keys that no writable field takes, such as a misspelt name; the next
    // loop does the writing.
    for (auto it = p.fields->begin(); it != p.fields->end(); ++it) {
      if (it.key() == kTypeKey) continue;
      const FieldInfo* f = type ? type->FindField(it.key()) : nullptr;
      if (!f || !f->write)
        Console::Warning(label + ": " + (type ? type->name : "component") + " has no field " + it.key());
    }
    // In declaration order, bases first, not in the text's key order: a
    // field declared later may refine an earlier one (a rect's anchored
    // position wins over the local position it also implies).
    for (const FieldInfo* f : type ? type->AllFields() : std::vector<const FieldInfo*>{}) {
      auto it = p.fields->find(f->name);
      if (it == p.fields->end() || !f->write) continue;
      if (!f->write(*p.component, *it, ctx))
        Console::Warning(label + ": bad value for " + type->name + "." + f->name + " on " +
                         p.component->gameObject()->name());
    }
  }
  // Sets the flags directly and then updates the cache once from the root, so the whole tree has
  // its final state before a component is activated.
  for (auto& [obj, active] : st.actives) obj->mActiveSelf = active;
  root->UpdateActiveCache();
  if (runHooks)
    for (const Pending& p : st.pending) SceneObject::ActivateComponent(p.component);
  return root;
}

SceneObject* InstantiateTemplate(const json& node, Transform* parent, std::string* error) {
  Engine* e = Engine::Instance();
  ObjectSpace space = parent ? parent->gameObject()->space() : ObjectSpace::Scene;
  // A negative active scene index falls back to scene 0.
  int scene = parent ? parent->gameObject()->sceneIndex() : std::max(0, e->activeSceneIndex());
  // Under a parent in template space the new objects become part of a template, so their hooks do
  // not run.
  return TemplateBuilder::Build(node, parent, space, scene, space != ObjectSpace::Template, "template", error);
}

namespace {
// Recurses with the same `ctx`, so references at every level are paths from the top of the
// serialized tree, not from the nearest parent.
json SerializeNode(const SceneObject& o, const SerializeContext& ctx) {
  json node = {{"name", o.name()}, {"tag", o.tag()}, {"layer", o.layer()}, {"active", o.activeSelf()}};
  json comps = json::array();
  for (const auto& c : o.components()) {
    const TypeInfo* t = c->GetTypeInfo();
    // Without a registered type there is no name to write, so the component is left out of the
    // JSON and of copies.
    if (!t) continue;
    json cj = {{kTypeKey, t->name}};
    for (const FieldInfo* f : t->AllFields())
      if (f->read) cj[f->name] = f->read(*c, ctx);
    comps.push_back(std::move(cj));
  }
  node["components"] = std::move(comps);
  json kids = json::array();
  for (const Transform* k : o.transform()->children()) kids.push_back(SerializeNode(*k->gameObject(), ctx));
  if (!kids.empty()) node["children"] = std::move(kids);
  return node;
}
}  // namespace

json SerializeTemplate(const SceneObject& root) { return SerializeNode(root, SerializeContext{&root}); }

std::function<std::optional<SceneObject*>(Object&, Transform*)>& InstantiateHook() {
  static std::function<std::optional<SceneObject*>(Object&, Transform*)> hook;
  return hook;
}

Object* InstantiateObject(Object* original, Transform* parent) {
  if (!original) return nullptr;
  if (auto* so = dynamic_cast<SceneObject*>(original)) return Instantiate(*so, parent);
  if (auto* c = dynamic_cast<Component*>(original)) {
    // The copy's component is the one of the same type at the same rank
    // among components of that type (unregistered ones are not copied).
    const TypeInfo* type = c->GetTypeInfo();
    if (!type) {
      Console::Error("Instantiate: an unregistered component cannot be copied");
      return nullptr;
    }
    // For components A, B, B and the second B as `c`, the rank is 1. In the copy the first B
    // lowers it to 0 and the second is returned.
    int rank = 0;
    for (const auto& k : c->gameObject()->components()) {
      if (k.get() == c) break;
      if (k->GetTypeInfo() == type) ++rank;
    }
    SceneObject* copy = Instantiate(*c->gameObject(), parent);
    if (!copy) return nullptr;
    for (const auto& k : copy->components())
      if (k->GetTypeInfo() == type && rank-- == 0) return k.get();
    return nullptr;
  }
  // An empty optional falls through to the error below, while a null pointer inside the optional
  // is returned as it is, without a log here.
  if (auto& hook = InstantiateHook())
    if (std::optional<SceneObject*> copy = hook(*original, parent)) return *copy;
  Console::Error("Instantiate: " + original->name() + " cannot be copied into the scene");
  return nullptr;
}

// The copy passes through JSON, so component state that is not a readable and writable field is
// not carried over. A hierarchy deeper than MAX_TEMPLATE_DEPTH fails the check and gives null.
SceneObject* Instantiate(const SceneObject& original, Transform* parent) {
  json node = SerializeTemplate(original);
  std::string error;
  SceneObject* copy = InstantiateTemplate(node, parent, &error);
  if (!copy) Console::Error("Instantiate " + original.name() + " failed: " + error);
  return copy;
}

}  // namespace skiff
