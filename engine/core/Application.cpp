#include "engine/core/Application.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

#include <vector>

namespace skiff {

SKIFF_DEFINE_STATIC_CLASS(Application) {
  t.describe("The running application: its folders, identity and life cycle.");
  t.staticProperty("persistentDataPath", &Application::persistentDataPath, nullptr,
                   "Writable, private folder kept across runs.");
  t.staticProperty("streamingAssetsPath", &Application::streamingAssetsPath, nullptr,
                   "Read-only files shipped with the application; may be a URL.");
  t.staticProperty("dataPath", &Application::dataPath, nullptr, "The application's data folder.");
  t.staticProperty("identifier", &Application::identifier, nullptr, "The package identifier.");
  t.staticProperty("platform", &Application::platform, nullptr, "The platform name (\"desktop\" here).");
  t.staticProperty("targetFrameRate", &Application::targetFrameRate, &Application::setTargetFrameRate,
                   "Frames per second asked for; -1: the platform's default.");
  t.staticProperty("isPaused", &Application::isPaused, nullptr, "Whether the application is paused.");
  t.staticMethod("Pause", &Application::Pause, "Pauses or resumes; behaviours hear it at the next frame's start.");
  t.staticMethod("Quit", &Application::Quit, "Behaviours get OnQuit; the frame loop ends after this frame.");
}

SKIFF_DEFINE_STATIC_CLASS(Screen) {
  t.describe("The screen's size in pixels, its density and its sleep setting.");
  t.staticProperty("width", &Screen::width, nullptr, "Width in pixels.");
  t.staticProperty("height", &Screen::height, nullptr, "Height in pixels.");
  t.staticProperty("dpi", &Screen::dpi, nullptr, "Pixels per inch.");
  t.staticProperty("sleepTimeout", &Screen::sleepTimeout, &Screen::setSleepTimeout,
                   "Seconds before the screen dims, or a SleepTimeout value.");
  t.staticMethod("SetResolution", &Screen::SetResolution, "Sets the screen size in pixels.");
}

namespace {
struct AppSettings {
  int targetFrameRate = -1;
  int sleepTimeout = static_cast<int>(SleepTimeout::SystemSetting);
  bool paused = false;
};
// The settings and the pause state are the running engine's; they start
// afresh with the next one.
struct AppState : EngineSystem {
  explicit AppState(Engine&) {}
  AppSettings settings;
};
// Null without an engine: setting then changes nothing.
AppSettings* app() {
  Engine* e = Engine::Instance();
  return e ? &e->System<AppState>().settings : nullptr;
}
const AppSettings& settings() {
  static const AppSettings none;
  const AppSettings* s = app();
  return s ? *s : none;
}
const EngineOptions& opts() {
  static const EngineOptions none;
  Engine* e = Engine::Instance();
  return e ? e->options() : none;
}
}  // namespace

std::string Application::persistentDataPath() { return opts().persistentDataPath; }
std::string Application::streamingAssetsPath() { return opts().streamingAssetsPath; }
std::string Application::dataPath() { return opts().dataPath; }
std::string Application::identifier() { return opts().identifier; }
int Application::targetFrameRate() { return settings().targetFrameRate; }
void Application::setTargetFrameRate(int fps) {
  if (AppSettings* s = app()) s->targetFrameRate = fps;
}
bool Application::isPaused() { return settings().paused; }

void Application::Pause(bool paused) {
  AppSettings* s = app();
  if (!s || s->paused == paused) return;
  s->paused = paused;
  Engine::Instance()->PostPause(paused);
}

void Application::Quit() {
  Engine* e = Engine::Instance();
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
  if (Engine* e = Engine::Instance()) {
    e->mutableOptions().screenWidth = width;
    e->mutableOptions().screenHeight = height;
  }
}
int Screen::sleepTimeout() { return settings().sleepTimeout; }
void Screen::setSleepTimeout(int t) {
  if (AppSettings* s = app()) s->sleepTimeout = t;
}

}  // namespace skiff
