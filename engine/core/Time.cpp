/*
 * Gives C++ callers and scripts the time values kept in the running engine's TimeState. Getters
 * read through state(), which falls back to a constant default, and setters go through
 * mutableState(), which gives null without an engine. Properties registered with a null setter are
 * read-only to scripts.
 */
#include "engine/core/Time.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace skiff {

SKIFF_DEFINE_STATIC_CLASS(Time) {
  t.describe("Frame time of the running engine.");
  t.staticProperty("time", &Time::time, nullptr, "Seconds of game time since the start (scaled).");
  t.staticProperty("unscaledTime", &Time::unscaledTime, nullptr, "Seconds of real time since the start.");
  t.staticProperty("deltaTime", &Time::deltaTime, nullptr,
                   "Seconds of game time the frame covers (the fixed step inside a fixed update).");
  t.staticProperty("unscaledDeltaTime", &Time::unscaledDeltaTime, nullptr, "Seconds of real time the frame covers.");
  t.staticProperty("timeScale", &Time::timeScale, &Time::setTimeScale, "How fast game time runs; 0 pauses it.");
  t.staticProperty("fixedDeltaTime", &Time::fixedDeltaTime, &Time::setFixedDeltaTime,
                   "Seconds of game time per fixed step.");
  t.staticProperty("frameCount", &Time::frameCount, nullptr, "Frames run since the start.");
}

namespace {
// Without an engine, time reads as at start and setters change nothing.
const TimeState& state() {
  // Static because a reference to it is returned.
  static const TimeState none;
  Engine* e = Engine::Instance();
  return e ? e->time() : none;
}
TimeState* mutableState() {
  Engine* e = Engine::Instance();
  return e ? &e->time() : nullptr;
}
}  // namespace

// Inside a fixed step this is the step length, so the same movement code works in both kinds of
// update; time() switches in the same way.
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
void Time::setTimeScale(float s) {
  // Negative scales become 0, so game time cannot run backwards.
  if (TimeState* t = mutableState()) t->timeScale = std::max(0.0f, s);
}
float Time::fixedDeltaTime() { return state().fixedDeltaTime; }
void Time::setFixedDeltaTime(float s) {
  // The lower bound keeps the step above zero.
  if (TimeState* t = mutableState()) t->fixedDeltaTime = std::max(0.0001f, s);
}
int64_t Time::frameCount() { return state().frameCount; }

}  // namespace skiff
