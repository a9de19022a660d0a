#pragma once
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/InputSystem.h"

namespace skiff {

// The running engine's input state for scripts (see InputSystem).
class Input {
  SKIFF_STATIC_CLASS(Input)

 public:
  static bool GetKey(int key);
  static bool GetKeyDown(int key);
  static bool GetKeyUp(int key);
  static bool anyKey();
  static bool anyKeyDown();
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vector3 mousePosition();
  static Vector2 mouseScrollDelta();
  static std::string inputString();
  static int touchCount();
};

// Registers Input and the KeyCode names.
void RegisterInputTypes();

}  // namespace skiff
