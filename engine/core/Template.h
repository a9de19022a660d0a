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
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/SceneObject.h"

namespace skiff {

// A copy of `original` (and its subtree) under `parent`, keeping the
// original's local position, rotation and scale.
SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr);

// Builds a template into the active scene (or under `parent`). Null, with
// `error` set, when the template is malformed; unknown components and
// fields are logged as warnings and skipped.
SceneObject* InstantiateTemplate(const nlohmann::json& node, Transform* parent = nullptr,
                                 std::string* error = nullptr);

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
