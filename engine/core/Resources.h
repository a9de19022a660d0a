#pragma once
// Built-in templates and scenes compiled into the program.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/TypeRegistry.h"

namespace skiff {

class SceneObject;

class Resources {
  SKIFF_STATIC_CLASS(Resources)

 public:
  // Registers template JSON under a name; a later registration replaces it.
  static void AddTemplate(const std::string& name, std::string_view json);
  // Registers a scene: {"objects": [template nodes]}.
  static void AddScene(int index, std::string_view json);
  // The template object (inert, never ticked) for a built-in template, or
  // null when there is none. Built once per engine.
  static SceneObject* Load(const std::string& name);
  static const nlohmann::json* Scene(int index);
  static bool HasTemplate(const std::string& name);
};

}  // namespace skiff
