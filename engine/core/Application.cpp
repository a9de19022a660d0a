/*
 * Publishes application and screen state as static classes and forwards calls to the running
 * engine's options or platform. The engine is looked up at each call, so no pointer to it is kept
 * between calls. Without one, getters return defaults and the calls that change something do
 * nothing. Pause posts its change to the engine, while Quit notifies the behaviours before it
 * returns.
 */
#include "engine/core/Application.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

#include <vector>

namespace skiff {

SKIFF_DEFINE_STATIC_CLASS(Application) {
  t.describe("The running application: its folders, identity and life cycle.");
  // A property with nullptr in the setter's place is given a getter only.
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
  t.staticMethod("Pause", &Application::Pause, "Pauses or resumes; behaviours hear it at the next frame's start.")
      .params("paused");
  t.staticMethod("Quit", &Application::Quit, "Behaviours get OnQuit; the frame loop ends after this frame.");
}

SKIFF_DEFINE_STATIC_CLASS(Screen) {
  t.describe("The screen's size in pixels, its density and its sleep setting.");
  t.staticProperty("width", &Screen::width, nullptr, "Width in pixels.");
  t.staticProperty("height", &Screen::height, nullptr, "Height in pixels.");
  t.staticProperty("dpi", &Screen::dpi, nullptr, "Pixels per inch.");
  t.staticProperty("sleepTimeout", &Screen::sleepTimeout, &Screen::setSleepTimeout,
                   "Seconds before the screen dims, or a SleepTimeout value.");
  t.staticMethod("SetResolution", &Screen::SetResolution, "Sets the screen size in pixels.").params("width", "height");
}

namespace {
const EngineOptions& opts() {
  // Static, so that the reference returned stays valid when there is no engine.
  static const EngineOptions none;
  Engine* e = Engine::Instance();
  return e ? e->options() : none;
}
Platform* currentPlatform() {
  Engine* e = Engine::Instance();
  return e ? &e->platform() : nullptr;
}
DisplayInfo display() {
  Platform* p = currentPlatform();
  // Without an engine, the defaults of the start options.
  return p ? p->display() : DisplayInfo{opts().screenWidth, opts().screenHeight, opts().screenDpi};
}
}  // namespace

std::string Application::persistentDataPath() { return opts().persistentDataPath; }
std::string Application::streamingAssetsPath() { return opts().streamingAssetsPath; }
std::string Application::dataPath() { return opts().dataPath; }
std::string Application::identifier() { return opts().identifier; }

int Application::targetFrameRate() {
  Platform* p = currentPlatform();
  // Without an engine this gives -1, the same value that asks for the platform's default.
  return p ? p->targetFrameRate() : -1;
}

void Application::setTargetFrameRate(int fps) {
  if (Platform* p = currentPlatform()) p->setTargetFrameRate(fps);
}

bool Application::isPaused() {
  Platform* p = currentPlatform();
  return p && p->paused();
}

void Application::Pause(bool paused) {
  Engine* e = Engine::Instance();
  // Asking for the state the platform already reports posts nothing.
  if (!e || e->platform().paused() == paused) return;
  e->PostPause(paused);
}

void Application::Quit() {
  Engine* e = Engine::Instance();
  // The request is made before the hooks run, so an OnQuit that calls Quit again returns here and
  // behaviours are not told twice.
  if (!e || e->quitRequested()) return;
  e->RequestQuit();
  e->platform().Quit();
  // Hooks may create or destroy objects, so collect first.
  std::vector<ObjectRef<Behaviour>> targets;
  for (auto& o : e->sceneObjects())
    for (auto& c : o->components())
      if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->isActiveAndEnabled()) targets.emplace_back(b);
  // A behaviour destroyed by an earlier hook gives null and is skipped, and one created by a hook
  // is not in the list. One that was merely disabled meanwhile is still told, since that was
  // checked while collecting.
  for (auto& r : targets)
    if (Behaviour* b = r.get()) b->OnQuit();
}

int Screen::width() { return display().width; }
int Screen::height() { return display().height; }
float Screen::dpi() { return display().dpi; }

void Screen::SetResolution(int width, int height) {
  if (Platform* p = currentPlatform()) p->SetWindowSize(width, height);
}

int Screen::sleepTimeout() {
  Platform* p = currentPlatform();
  // The system setting is reported when there is no platform to ask.
  return p ? p->sleepTimeout() : static_cast<int>(SleepTimeout::SystemSetting);
}

void Screen::setSleepTimeout(int t) {
  if (Platform* p = currentPlatform()) p->setSleepTimeout(t);
}

}  // namespace skiff
