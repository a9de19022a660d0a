#pragma once
// Scene objects from template JSON, and copies of existing objects.
//
// A template node: {"name", "tag", "layer", "active", "components":
// [{"component": type name, field: value...}], "children": [nodes]}. The
// first component may be
// "Transform" or "RectTransform" and configures the object's transform.
// Object references are {"path": "a/b", "component": type}, from the
// template root ("#2" names a child by index); {"id": n} points at a live
// object outside the template; {"asset": path, "type": name} at an asset.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/SceneObject.h"

namespace skiff {

// A copy of `original` (and its subtree) under `parent`, keeping the
// original's local position, rotation and scale.
SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr);

// A scene copy of any object that has one: a scene object; a component (its
// whole object is copied, the copy's matching component comes back); or
// whatever the hook below knows. Null, logged, for anything else.
Object* InstantiateObject(Object* original, Transform* parent = nullptr);
// Copies kinds of objects this layer does not know (the asset layer installs
// one for prefabs); nullopt for an object it does not know either.
std::function<std::optional<SceneObject*>(Object& original, Transform* parent)>& InstantiateHook();

// Checks a template's shape without building it: every node an object
// whose "name" and "tag" are strings, "layer" an int, "active" a boolean,
// "components" an array of objects naming their type by a string
// "component", "children" an array of nodes, nested at most
// MAX_TEMPLATE_DEPTH deep. False with `why` saying which and where.
// Component field values are checked when they are written.
constexpr int MAX_TEMPLATE_DEPTH = 256;
bool CheckTemplate(const nlohmann::json& node, std::string* why);

// Builds a template into the active scene (or under `parent`). Null, with
// `error` set, when the template is malformed (see CheckTemplate); unknown
// components and fields are logged as warnings and skipped.
SceneObject* InstantiateTemplate(const nlohmann::json& node, Transform* parent = nullptr, std::string* error = nullptr);

nlohmann::json SerializeTemplate(const SceneObject& root);

class TemplateBuilder {
 public:
  // `runHooks` false builds inert objects (templates).
  static SceneObject* Build(const nlohmann::json& node, Transform* parent, ObjectSpace space, int sceneIndex,
                            bool runHooks, const std::string& label, std::string* error);

 private:
  struct State;
  static SceneObject* CreateNode(const nlohmann::json& node, Transform* parent, ObjectSpace space, int sceneIndex,
                                 State& st);
};

}  // namespace skiff
