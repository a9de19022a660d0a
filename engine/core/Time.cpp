#include "engine/core/Time.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace skiff {
namespace {
TimeState& state() {
  static TimeState none;
  Engine* e = Engine::Current();
  return e ? e->time() : none;
}
}  // namespace

float Time::deltaTime() {
  const TimeState& s = state();
  return s.inFixedStep ? s.fixedDeltaTime : s.deltaTime;
}
float Time::unscaledDeltaTime() { return state().unscaledDeltaTime; }
double Time::time() {
  const TimeState& s = state();
  return s.inFixedStep ? s.fixedTime : s.time;
}
double Time::unscaledTime() { return state().unscaledTime; }
float Time::timeScale() { return state().timeScale; }
void Time::setTimeScale(float s) { state().timeScale = std::max(0.0f, s); }
float Time::fixedDeltaTime() { return state().fixedDeltaTime; }
void Time::setFixedDeltaTime(float s) { state().fixedDeltaTime = std::max(0.0001f, s); }
int64_t Time::frameCount() { return state().frameCount; }

}  // namespace skiff
