#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <thread>
#include <unordered_set>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/Guard.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/backends/null/NullPlatform.h"

namespace skiff {
namespace {
Engine* gCurrent = nullptr;

// The behaviour lists of Engine::mByHook, by hook bit.
constexpr uint32_t LIST_HOOKS[] = {Behaviour::HOOK_FIXED_UPDATE, Behaviour::HOOK_UPDATE, Behaviour::HOOK_LATE_UPDATE,
                                   Behaviour::HOOK_GUI, Behaviour::HOOK_PAUSE};
enum HookList { FIXED_UPDATE, UPDATE, LATE_UPDATE, GUI, PAUSE };
}  // namespace

const char* FramePhaseName(FramePhase phase) {
  switch (phase) {
    case FramePhase::PlatformEvents:
      return "PlatformEvents";
    case FramePhase::FixedStep:
      return "FixedStep";
    case FramePhase::Input:
      return "Input";
    case FramePhase::AfterUpdate:
      return "AfterUpdate";
    case FramePhase::AfterLateUpdate:
      return "AfterLateUpdate";
    case FramePhase::Render:
      return "Render";
    case FramePhase::Gui:
      return "Gui";
    case FramePhase::EndOfFrame:
      return "EndOfFrame";
    case FramePhase::Count:
      break;
  }
  return "?";
}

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
  mPlatform->SetWaiter([this](std::chrono::steady_clock::time_point until) { Idle(until); });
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
  // Last made, first gone. A system leaves the map before its destructor
  // runs, so one that asks for another meanwhile never finds it half gone;
  // a system made during teardown is made last and so goes next.
  while (!mSystemOrder.empty()) {
    const std::type_index type = mSystemOrder.back();
    mSystemOrder.pop_back();
    auto node = mSystems.extract(type);
    node.mapped().reset();
  }
  mPrefs->Save();
  gCurrent = nullptr;
}

Engine* Engine::Instance() { return gCurrent; }

PrefsStore& Engine::prefs() { return *mPrefs; }

void Engine::AddHook(FramePhase phase, std::string name, Hook hook, HookPlace place) {
  const int index = static_cast<int>(phase);
  if (!name.empty()) {
    auto same = [&](const PhaseHook& h) { return h.name == name; };
    const auto& added = mHooks[index].added;
    if (std::any_of(added.begin(), added.end(), same) ||
        (index == mRunningPhase && std::any_of(mAddedWhileRunning.begin(), mAddedWhileRunning.end(), same)))
      Console::Error("AddHook: " + std::string(FramePhaseName(phase)) + " already has a hook named " + name);
  }
  PhaseHook h{std::move(name), std::move(place), std::move(hook)};
  if (index == mRunningPhase) {
    mAddedWhileRunning.push_back(std::move(h));
  } else {
    mHooks[index].added.push_back(std::move(h));
    mHooks[index].stale = true;
  }
}

std::vector<std::string> Engine::HookNames(FramePhase phase) {
  const int index = static_cast<int>(phase);
  OrderHooks(index);
  std::vector<std::string> names;
  for (size_t i : mHooks[index].order) names.push_back(mHooks[index].added[i].name);
  return names;
}

void Engine::OrderHooks(int phase) {
  PhaseHooks& p = mHooks[phase];
  if (!p.stale) return;
  p.stale = false;
  const auto& hooks = p.added;
  const size_t n = hooks.size();
  const char* phaseName = FramePhaseName(static_cast<FramePhase>(phase));
  auto find = [&](const std::string& name) -> size_t {
    for (size_t i = 0; i < n; ++i)
      if (hooks[i].name == name) return i;
    return n;
  };
  // A name some other phase has but this one lacks can never take effect.
  auto check = [&](const PhaseHook& h, const std::string& other) {
    if (other == h.name) {
      Console::Error("Hook " + h.name + " in " + phaseName + " names itself as a neighbour");
      return;
    }
    for (int q = 0; q < static_cast<int>(FramePhase::Count); ++q) {
      if (q == phase) continue;
      for (const PhaseHook& x : mHooks[q].added)
        if (x.name == other) {
          Console::Error("Hook " + (h.name.empty() ? std::string("(unnamed)") : h.name) + " in " + phaseName +
                         " names " + other + ", a hook of " + FramePhaseName(static_cast<FramePhase>(q)) +
                         ", not of this phase");
          return;
        }
    }
  };
  // before[i][j]: hook i must run before hook j.
  std::vector<std::vector<bool>> before(n, std::vector<bool>(n, false));
  for (size_t i = 0; i < n; ++i) {
    for (const std::string& a : hooks[i].place.after) {
      const size_t j = find(a);
      if (j < n && j != i)
        before[j][i] = true;
      else
        check(hooks[i], a);
    }
    for (const std::string& b : hooks[i].place.before) {
      const size_t j = find(b);
      if (j < n && j != i)
        before[i][j] = true;
      else
        check(hooks[i], b);
    }
  }
  // Repeatedly the first free hook by (priority, order added).
  std::vector<bool> placed(n, false);
  p.order.clear();
  while (p.order.size() < n) {
    size_t pick = n;
    for (size_t j = 0; j < n; ++j) {
      if (placed[j]) continue;
      bool free = true;
      for (size_t i = 0; i < n && free; ++i) free = placed[i] || !before[i][j];
      if (free && (pick == n || hooks[j].place.priority < hooks[pick].place.priority)) pick = j;
    }
    if (pick == n) {
      std::string stuck;
      for (size_t j = 0; j < n; ++j)
        if (!placed[j]) stuck += (stuck.empty() ? "" : ", ") + (hooks[j].name.empty() ? "(unnamed)" : hooks[j].name);
      Console::Error(std::string("Hooks of ") + phaseName + " wait for each other: " + stuck +
                     "; they run in the order added");
      for (size_t j = 0; j < n; ++j)
        if (!placed[j]) {
          placed[j] = true;
          p.order.push_back(j);
        }
      break;
    }
    placed[pick] = true;
    p.order.push_back(pick);
  }
}

void Engine::RunHooks(FramePhase phase) {
  const int index = static_cast<int>(phase);
  if (mHooks[index].stale) OrderHooks(index);
  mRunningPhase = index;
  PhaseHooks& p = mHooks[index];
  for (size_t i : p.order) GuardHook(nullptr, "system", [&] { p.added[i].hook(); });
  mRunningPhase = -1;
  if (!mAddedWhileRunning.empty()) {
    for (auto& h : std::exchange(mAddedWhileRunning, {})) p.added.push_back(std::move(h));
    p.stale = true;
  }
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

inline Behaviour* Engine::HookedBehaviour::get(bool someGone) const { return someGone ? ref.get() : ptr; }

void Engine::DispatchPause(bool paused) {
  // Behaviours a pause hook adds get this pause too.
  auto& list = mByHook[PAUSE];
  for (size_t i = 0; i < list.size(); ++i) {
    Behaviour* b = list[i].get(mBehaviourGone);
    if (b && b->isActiveAndEnabled()) GuardHook(b, "OnPause", [&] { b->OnPause(paused); });
  }
}

template <class Call>
void Engine::RunBehaviours(int list, const char* hook, Call call) {
  // Behaviours added meanwhile have not started: they wait for their frame.
  // A behaviour's last reported state (OnEnable without OnDisable since) is
  // its active-and-enabled state whenever no switch is half done, as here
  // between hooks; reading it spares a look at its scene object.
  auto& v = mByHook[list];
  const size_t n = v.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = v[i].get(mBehaviourGone);
    if (!b || !b->mStarted || !b->mWasActive || b->IsDestroyed()) continue;
    GuardHook(b, hook, [&] { call(b); });
  }
}

void Engine::QueueStart(Behaviour* b) {
  if (b->mStarted || b->mStartQueued) return;
  b->mStartQueued = true;
  mStartQueue.push_back({b->mSequence, b});
  std::push_heap(mStartQueue.begin(), mStartQueue.end(), std::greater<>());
}

void Engine::RunStartHooks() {
  // In registration order, as one pass over every behaviour would: one
  // queued during this pass behind the pass's position waits for the next.
  uint64_t position = 0;
  std::vector<QueuedStart> later;
  while (!mStartQueue.empty()) {
    std::pop_heap(mStartQueue.begin(), mStartQueue.end(), std::greater<>());
    QueuedStart q = std::move(mStartQueue.back());
    mStartQueue.pop_back();
    Behaviour* b = q.behaviour.get();
    if (!b) continue;
    if (q.sequence < position) {
      later.push_back(std::move(q));
      continue;
    }
    position = q.sequence;
    b->mStartQueued = false;
    // One that is off now is queued again when it comes on.
    if (b->mStarted || !b->isActiveAndEnabled()) continue;
    b->mStarted = true;
    GuardHook(b, "OnStart", [&] { b->OnStart(); });
  }
  for (auto& q : later) {
    mStartQueue.push_back(std::move(q));
    std::push_heap(mStartQueue.begin(), mStartQueue.end(), std::greater<>());
  }
}

void Engine::Idle(std::chrono::steady_clock::time_point until) {
  for (;;) {
    if (std::chrono::steady_clock::now() >= until) return;
    bool served = false;
    for (size_t i = 0; i < mIdleServers.size(); ++i) served |= mIdleServers[i].serve(until);
    if (!served) break;
  }
  std::this_thread::sleep_until(until);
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

  // 1. Platform events.
  DeliverPlatformEvents();
  RunHooks(FramePhase::PlatformEvents);

  // 2. Fixed steps; a long frame catches up at most a third of a second.
  // The accumulator never owes more than that plus one step of the current
  // size, so a step made small after a long time at a large one cannot
  // stall the frame; the step count is bounded for steps of any size.
  constexpr float MAX_CATCH_UP = 0.3333f;
  constexpr int MAX_FIXED_STEPS = 4000;  // a third of a second at the smallest step scripts may set
  t.fixedAccumulator =
      std::min(t.fixedAccumulator + std::min(t.deltaTime, MAX_CATCH_UP), double(MAX_CATCH_UP) + t.fixedDeltaTime);
  for (int steps = 0; t.fixedDeltaTime > 0 && t.fixedAccumulator + 1e-6 >= t.fixedDeltaTime; ++steps) {
    if (steps == MAX_FIXED_STEPS) {
      t.fixedAccumulator = 0;
      break;
    }
    t.fixedAccumulator -= t.fixedDeltaTime;
    t.fixedTime += t.fixedDeltaTime;
    t.inFixedStep = true;
    RunBehaviours(FIXED_UPDATE, "FixedUpdate", [](Behaviour* b) { b->FixedUpdate(); });
    RunHooks(FramePhase::FixedStep);
    t.inFixedStep = false;
  }

  // 3. Start hooks, including those of behaviours added by a start hook.
  RunStartHooks();

  // 4. Input through the UI event system.
  RunHooks(FramePhase::Input);
  // 5. Update, then tweens, web requests, tasks and repeating invocations.
  RunBehaviours(UPDATE, "Update", [](Behaviour* b) { b->Update(); });
  RunHooks(FramePhase::AfterUpdate);
  // 6. LateUpdate.
  RunBehaviours(LATE_UPDATE, "LateUpdate", [](Behaviour* b) { b->LateUpdate(); });
  RunHooks(FramePhase::AfterLateUpdate);
  // 7. UI rebuild and rendering.
  RunHooks(FramePhase::Render);
  // 8. GUI pass.
  RunBehaviours(GUI, "OnGui", [](Behaviour* b) { b->OnGui(); });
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
  for (size_t i = 0; i < mPostFrame.size(); ++i) GuardHook(nullptr, "post-frame", [&] { mPostFrame[i](); });
  mInFrame = false;
}

SceneObject* Engine::AdoptSceneObject(std::unique_ptr<SceneObject> obj) {
  mObjects.push_back(std::move(obj));
  return mObjects.back().get();
}

void Engine::RegisterBehaviour(Behaviour* b) {
  b->mSequence = mNextSequence++;
  for (int i = 0; i < HOOK_LISTS; ++i)
    if (b->mHooks & LIST_HOOKS[i]) mByHook[i].push_back({b, b});
}

size_t Engine::HookedBehaviours(uint32_t hook) const {
  for (int i = 0; i < HOOK_LISTS; ++i)
    if (LIST_HOOKS[i] == hook) return mByHook[i].size();
  return 0;
}

void Engine::CompactBehaviours() {
  // Only after a behaviour went: the lists stay short between removals.
  if (!std::exchange(mBehaviourGone, false)) return;
  for (auto& list : mByHook) std::erase_if(list, [](const HookedBehaviour& h) { return !h.ref.get(); });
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

void Engine::Pin(Object* obj, std::weak_ptr<const int> running) {
  if (!obj) return;
  std::erase_if(mPinned, [](const PinnedObject& p) { return !p.object.get() || p.running.expired(); });
  mPinned.push_back(PinnedObject{ObjectRef<Object>(obj), std::move(running)});
}

void Engine::Unpin(Object* obj) {
  std::erase_if(mPinned, [obj](const PinnedObject& p) { return !p.object.get() || p.object.get() == obj; });
}

// Whether removing `obj` now would remove a pinned object whose code runs.
bool Engine::IsPinned(Object* obj) {
  for (const PinnedObject& p : mPinned) {
    Object* pinned = p.object.get();
    const std::shared_ptr<const int> running = p.running.lock();
    if (!pinned || !running || *running <= 0) continue;
    if (pinned == obj) return true;
    auto* so = dynamic_cast<SceneObject*>(obj);
    if (!so) continue;
    SceneObject* at = dynamic_cast<SceneObject*>(pinned);
    if (!at)
      if (auto* c = dynamic_cast<Component*>(pinned)) at = c->gameObject();
    for (Transform* t = at ? at->transform() : nullptr; t; t = t->parent())
      if (t->gameObject() == so) return true;
  }
  return false;
}

void Engine::DestroyImmediate(Object* obj) {
  if (!obj) return;
  if (!mPinned.empty() && IsPinned(obj)) {
    Destroy(obj);
    return;
  }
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
