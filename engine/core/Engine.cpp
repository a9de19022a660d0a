#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <unordered_set>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/backends/null/NullPlatform.h"

namespace skiff {
namespace {
Engine* gCurrent = nullptr;

// Exceptions never escape a hook: the failing hook is logged and the frame
// goes on.
template <class F>
void Guard(const Object* who, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    const TypeInfo* t = who ? who->GetTypeInfo() : nullptr;
    Console::Error(std::string("Exception in ") + (t ? t->name : "hook") + "." + hook + ": " + e.what());
  } catch (...) {
    Console::Error(std::string("Unknown exception in hook ") + hook);
  }
}
}  // namespace

Engine::Engine(EngineOptions options) : mOptions(std::move(options)) {
  assert(!gCurrent && "one engine at a time");
  gCurrent = this;
  RegisterCoreTypes();
  mPlatform = mOptions.platform ? mOptions.platform() : nullptr;
  const WindowSettings window{mOptions.windowTitle, mOptions.screenWidth, mOptions.screenHeight, mOptions.screenDpi};
  if (mPlatform && !mPlatform->CreateWindow(window)) {
    Console::Warning("No window on platform " + mPlatform->name() + "; running headless");
    mPlatform.reset();
  }
  if (!mPlatform) {
    mPlatform = NullPlatform::Create();
    mPlatform->CreateWindow(window);
  }
  mPrefs = std::make_unique<PrefsStore>(mOptions.persistentDataPath + "/prefs.json");
}

Engine::~Engine() {
  // Top-level objects first; their subtrees go with them.
  while (!mObjects.empty()) {
    SceneObject* root = nullptr;
    for (auto& o : mObjects)
      if (!o->transform()->parent()) {
        root = o.get();
        break;
      }
    if (!root) root = mObjects.front().get();
    RemoveSceneObjectTree(root);
  }
  for (auto it = mSystemOrder.rbegin(); it != mSystemOrder.rend(); ++it) mSystems.erase(*it);
  mPrefs->Save();
  gCurrent = nullptr;
}

Engine* Engine::Instance() { return gCurrent; }

PrefsStore& Engine::prefs() { return *mPrefs; }

void Engine::AddHook(FramePhase phase, Hook hook, int order) {
  const int index = static_cast<int>(phase);
  if (index == mRunningPhase)
    mAddedWhileRunning.push_back({order, std::move(hook)});
  else
    InsertHook(index, {order, std::move(hook)});
}

void Engine::InsertHook(int phase, OrderedHook h) {
  auto& list = mHooks[phase];
  auto at =
      std::upper_bound(list.begin(), list.end(), h.order, [](int o, const OrderedHook& x) { return o < x.order; });
  list.insert(at, std::move(h));
}

void Engine::RunHooks(FramePhase phase) {
  const int index = static_cast<int>(phase);
  mRunningPhase = index;
  for (auto& h : mHooks[index]) Guard(nullptr, "system", [&] { h.hook(); });
  mRunningPhase = -1;
  for (auto& h : std::exchange(mAddedWhileRunning, {})) InsertHook(index, std::move(h));
}

void Engine::Start() {
  if (mStarted) return;
  mStarted = true;
  LoadSceneNow(0);
}

void Engine::RequestQuit() { mQuitRequested = true; }

void Engine::PostPause(bool paused) { mPlatform->Post(PlatformEvent::Pause(paused)); }

void Engine::DeliverPlatformEvents() {
  mPlatformEvents.clear();
  mPlatform->PollEvents(mPlatformEvents);
  // Display changes are read from the platform when needed; input waits
  // for the hooks of this phase.
  for (size_t i = 0; i < mPlatformEvents.size(); ++i) {
    const PlatformEventType type = mPlatformEvents[i].type;
    if (type == PlatformEventType::Pause || type == PlatformEventType::Resume)
      DispatchPause(type == PlatformEventType::Pause);
    else if (type == PlatformEventType::Quit)
      Application::Quit();
  }
}

void Engine::DispatchPause(bool paused) {
  for (size_t i = 0; i < mBehaviours.size(); ++i) {
    Behaviour* b = mBehaviours[i].get();
    if (b && !b->IsDestroyed() && b->isActiveAndEnabled()) Guard(b, "OnPause", [&] { b->OnPause(paused); });
  }
}

void Engine::Step(float dt) {
  if (!mStarted) Start();
  mInFrame = true;
  TimeState& t = mTime;
  t.unscaledDeltaTime = dt;
  t.deltaTime = dt * t.timeScale;
  t.unscaledTime += dt;
  t.time += t.deltaTime;
  ++t.frameCount;

  auto each = [this](const char* name, auto&& call, bool needStarted = true) {
    const size_t n = mBehaviours.size();
    for (size_t i = 0; i < n; ++i) {
      Behaviour* b = mBehaviours[i].get();
      if (!b || b->IsDestroyed() || (needStarted && !b->mStarted) || !b->isActiveAndEnabled()) continue;
      Guard(b, name, [&] { call(b); });
    }
  };

  // 1. Platform events.
  DeliverPlatformEvents();
  RunHooks(FramePhase::PlatformEvents);

  // 2. Fixed steps; a long frame catches up at most a third of a second.
  t.fixedAccumulator += std::min(t.deltaTime, 0.3333f);
  while (t.fixedDeltaTime > 0 && t.fixedAccumulator + 1e-6 >= t.fixedDeltaTime) {
    t.fixedAccumulator -= t.fixedDeltaTime;
    t.fixedTime += t.fixedDeltaTime;
    t.inFixedStep = true;
    each("FixedUpdate", [](Behaviour* b) { b->FixedUpdate(); });
    RunHooks(FramePhase::FixedStep);
    t.inFixedStep = false;
  }

  // 3. Start hooks, including those of behaviours added by a start hook.
  for (size_t i = 0; i < mBehaviours.size(); ++i) {
    Behaviour* b = mBehaviours[i].get();
    if (!b || b->IsDestroyed() || b->mStarted || !b->isActiveAndEnabled()) continue;
    b->mStarted = true;
    Guard(b, "OnStart", [&] { b->OnStart(); });
  }

  // 4. Input through the UI event system.
  RunHooks(FramePhase::Input);
  // 5. Update, then tweens, web requests, tasks and repeating invocations.
  each("Update", [](Behaviour* b) { b->Update(); });
  RunHooks(FramePhase::AfterUpdate);
  // 6. LateUpdate.
  each("LateUpdate", [](Behaviour* b) { b->LateUpdate(); });
  RunHooks(FramePhase::AfterLateUpdate);
  // 7. UI rebuild and rendering.
  RunHooks(FramePhase::Render);
  // 8. GUI pass.
  each("OnGui", [](Behaviour* b) { b->OnGui(); });
  RunHooks(FramePhase::Gui);
  // 9. End-of-frame waits, then removal of destroyed objects.
  RunHooks(FramePhase::EndOfFrame);
  ProcessDestroyed();
  if (mPendingScene >= 0) {
    int index = mPendingScene;
    mPendingScene = -1;
    LoadSceneNow(index);
  }
  CompactBehaviours();
  mPrefs->SaveIfDirty();
  for (size_t i = 0; i < mPostFrame.size(); ++i) Guard(nullptr, "post-frame", [&] { mPostFrame[i](); });
  mInFrame = false;
}

SceneObject* Engine::AdoptSceneObject(std::unique_ptr<SceneObject> obj) {
  mObjects.push_back(std::move(obj));
  return mObjects.back().get();
}

void Engine::RegisterBehaviour(Behaviour* b) { mBehaviours.emplace_back(b); }

void Engine::CompactBehaviours() {
  std::erase_if(mBehaviours, [](const ObjectRef<Behaviour>& r) { return !r.get(); });
}

void Engine::Destroy(Object* obj) {
  if (!obj || obj->IsDestroyed()) return;
  if (auto* t = dynamic_cast<Transform*>(obj)) {
    Console::Error("Cannot destroy a Transform; destroy its object instead: " + t->gameObject()->name());
    return;
  }
  if (auto* so = dynamic_cast<SceneObject*>(obj)) {
    // The whole subtree stops receiving hooks now.
    std::vector<SceneObject*> stack{so};
    while (!stack.empty()) {
      SceneObject* o = stack.back();
      stack.pop_back();
      o->MarkDestroyed();
      for (auto& c : o->components()) c->MarkDestroyed();
      for (Transform* k : o->transform()->children()) stack.push_back(k->gameObject());
    }
  } else {
    obj->MarkDestroyed();
  }
  mDestroyQueue.emplace_back(obj);
}

void Engine::DestroyImmediate(Object* obj) {
  if (!obj) return;
  if (auto* so = dynamic_cast<SceneObject*>(obj)) {
    RemoveSceneObjectTree(so);
  } else if (auto* c = dynamic_cast<Component*>(obj)) {
    if (dynamic_cast<Transform*>(c)) {
      Console::Error("Cannot destroy a Transform; destroy its object instead: " + c->gameObject()->name());
      return;
    }
    c->gameObject()->RemoveComponent(c);
  } else {
    Console::Error("DestroyImmediate: " + obj->name() + " is not owned by the scene");
  }
}

void Engine::ProcessDestroyed() {
  while (!mDestroyQueue.empty()) {
    std::vector<ObjectRef<Object>> queue;
    queue.swap(mDestroyQueue);
    for (auto& ref : queue) {
      Object* o = ref.get();
      if (!o) continue;  // already gone with its parent
      if (auto* so = dynamic_cast<SceneObject*>(o))
        RemoveSceneObjectTree(so);
      else if (auto* c = dynamic_cast<Component*>(o))
        c->gameObject()->RemoveComponent(c);
    }
  }
}

void Engine::RemoveSceneObjectTree(SceneObject* root) {
  std::vector<SceneObject*> subtree;
  std::vector<SceneObject*> stack{root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    subtree.push_back(o);
    o->MarkDestroyed();
    const auto& kids = o->transform()->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back((*it)->gameObject());
  }
  for (SceneObject* o : subtree)
    for (auto& c : o->components()) c->MarkDestroyed();
  // Destroy hooks, parents first; an object a hook destroys is already marked.
  for (SceneObject* o : subtree) {
    for (size_t i = 0; i < o->components().size(); ++i) {
      Component* c = o->components()[i].get();
      SceneObject::RunDestroyHooks(c);
    }
  }
  root->transform()->Unlink();
  std::unordered_set<SceneObject*> doomed(subtree.begin(), subtree.end());
  // Take ownership out first so that destructors never see a half-erased store.
  std::vector<std::unique_ptr<SceneObject>> dying;
  for (auto& o : mObjects)
    if (doomed.count(o.get())) dying.push_back(std::move(o));
  std::erase_if(mObjects, [](const auto& o) { return !o; });
  // Children before parents.
  std::reverse(dying.begin(), dying.end());
  dying.clear();
}

void Engine::RequestSceneLoad(int index) {
  if (mInFrame)
    mPendingScene = index;
  else
    LoadSceneNow(index);
}

void Engine::LoadSceneNow(int index) {
  std::vector<SceneObject*> roots;
  for (auto& o : mObjects)
    if (o->space() == ObjectSpace::Scene && !o->transform()->parent()) roots.push_back(o.get());
  std::vector<ObjectRef<SceneObject>> refs(roots.begin(), roots.end());
  for (auto& r : refs)
    if (SceneObject* o = r.get()) RemoveSceneObjectTree(o);
  mActiveScene = index;
  SceneManager::BuildScene(index);
  SceneManager::NotifyLoaded(index);
}

void Destroy(Object* obj) {
  if (Engine* e = Engine::Instance()) e->Destroy(obj);
}

void DestroyImmediate(Object* obj) {
  if (Engine* e = Engine::Instance()) e->DestroyImmediate(obj);
}

void DontDestroyOnLoad(SceneObject* obj) {
  if (!obj) return;
  SceneObject* root = obj->transform()->root()->gameObject();
  if (root != obj) {
    Console::Warning("DontDestroyOnLoad only works for root objects: " + obj->name());
    return;
  }
  SceneObject::MovePersistent(root);
}

}  // namespace skiff
