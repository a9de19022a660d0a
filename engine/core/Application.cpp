#include "engine/core/Application.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

#include <vector>

namespace skiff {
namespace {
struct AppState {
  int targetFrameRate = -1;
  int sleepTimeout = static_cast<int>(SleepTimeout::SystemSetting);
  bool paused = false;
};
AppState& app() {
  static AppState s;
  return s;
}
const EngineOptions& opts() {
  static EngineOptions none;
  Engine* e = Engine::Current();
  return e ? e->options() : none;
}
}  // namespace

std::string Application::persistentDataPath() { return opts().persistentDataPath; }
std::string Application::streamingAssetsPath() { return opts().streamingAssetsPath; }
std::string Application::dataPath() { return opts().dataPath; }
std::string Application::identifier() { return opts().identifier; }
int Application::targetFrameRate() { return app().targetFrameRate; }
void Application::setTargetFrameRate(int fps) { app().targetFrameRate = fps; }
bool Application::isPaused() { return app().paused; }

void Application::Pause(bool paused) {
  if (app().paused == paused) return;
  app().paused = paused;
  if (Engine* e = Engine::Current()) e->PostPause(paused);
}

void Application::Quit() {
  Engine* e = Engine::Current();
  if (!e || e->quitRequested()) return;
  e->RequestQuit();
  // Hooks may create or destroy objects, so collect first.
  std::vector<ObjectRef<Behaviour>> targets;
  for (auto& o : e->sceneObjects())
    for (auto& c : o->components())
      if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->isActiveAndEnabled()) targets.emplace_back(b);
  for (auto& r : targets)
    if (Behaviour* b = r.get()) b->OnQuit();
}

int Screen::width() { return opts().screenWidth; }
int Screen::height() { return opts().screenHeight; }
float Screen::dpi() { return opts().screenDpi; }
void Screen::SetResolution(int width, int height) {
  if (Engine* e = Engine::Current()) {
    e->mutableOptions().screenWidth = width;
    e->mutableOptions().screenHeight = height;
  }
}
int Screen::sleepTimeout() { return app().sleepTimeout; }
void Screen::setSleepTimeout(int t) { app().sleepTimeout = t; }

}  // namespace skiff
