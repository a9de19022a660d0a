#pragma once
#include <functional>

#include "engine/core/TypeRegistry.h"

namespace skiff {

// Scenes are built from the built-in resources by index.
class SceneManager {
  SKIFF_STATIC_CLASS(SceneManager)

 public:
  // Replaces the loaded scene's objects with scene `index` at the end of the
  // current frame (at once outside a frame). Objects marked to survive scene
  // loads stay.
  static void LoadScene(int index);
  static int activeSceneIndex();
  // Called after a scene was built.
  static int OnSceneLoaded(std::function<void(int)> listener);
  static void RemoveListener(int id);

  // Engine use.
  static void BuildScene(int index);
  static void NotifyLoaded(int index);
};

}  // namespace skiff
