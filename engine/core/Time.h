#pragma once
#include <cstdint>

#include "engine/core/TypeRegistry.h"

namespace skiff {

// Frame time of the running engine. Scaled values follow timeScale;
// unscaled ones are real time as the frame loop measured it.
class Time {
  SKIFF_STATIC_CLASS(Time)

 public:
  static float deltaTime();  // the fixed step inside FixedUpdate
  static float unscaledDeltaTime();
  static double time();
  static double unscaledTime();
  static float timeScale();
  static void setTimeScale(float s);
  static float fixedDeltaTime();
  static void setFixedDeltaTime(float s);
  static int64_t frameCount();
};

}  // namespace skiff
