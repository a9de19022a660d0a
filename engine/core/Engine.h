#pragma once
// The engine instance: owns every scene object and runs the frame.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/platform/Platform.h"

namespace skiff {

class SceneObject;
class Behaviour;
class PrefsStore;

// Systems of other modules (tasks, tweens, UI, rendering, web requests)
// hook into the frame at these points, in this order.
enum class FramePhase {
  PlatformEvents,   // 1: input, window, pause/resume, native messages
  FixedStep,        // 2: after FixedUpdate, once per fixed step (physics, script fixed tick)
  Input,            // 4: UI event dispatch
  AfterUpdate,      // 5: after Update: tweens, web polling, tasks, repeating invocations
  AfterLateUpdate,  // 6: after LateUpdate
  Render,           // 7: UI rebuild, then drawing
  Gui,              // 8: after OnGui
  EndOfFrame,       // 9: end-of-frame waits, before destroyed objects go
  Count
};

// Names a phase in messages ("AfterUpdate").
const char* FramePhaseName(FramePhase phase);

// Where a named hook runs within its phase: after and before other hooks of
// the same phase, named, and by `priority` (lower first) among the orders
// the names leave open; ties keep the order hooks were added in. A name no
// hook of the phase has yet (its system was not created) orders nothing
// until a hook of that name is added. Build one with After(...),
// Before(...) or Priority(n), chained: After("Tweens").Before("Tasks").
struct HookPlace {
  std::vector<std::string> after;
  std::vector<std::string> before;
  int priority = 0;

  template <class... Names>
  HookPlace& After(Names&&... names) {
    (after.emplace_back(std::forward<Names>(names)), ...);
    return *this;
  }
  template <class... Names>
  HookPlace& Before(Names&&... names) {
    (before.emplace_back(std::forward<Names>(names)), ...);
    return *this;
  }
  HookPlace& Priority(int p) {
    priority = p;
    return *this;
  }
};

template <class... Names>
HookPlace After(Names&&... names) {
  HookPlace p;
  p.After(std::forward<Names>(names)...);
  return p;
}
template <class... Names>
HookPlace Before(Names&&... names) {
  HookPlace p;
  p.Before(std::forward<Names>(names)...);
  return p;
}
inline HookPlace Priority(int p) { return HookPlace{}.Priority(p); }

struct EngineOptions {
  std::string persistentDataPath = ".";
  std::string streamingAssetsPath = ".";
  std::string dataPath = ".";
  std::string identifier = "com.skiff.game";
  int screenWidth = 720;
  int screenHeight = 1280;
  float screenDpi = 320;
  std::string windowTitle = "Skiff";
  // The platform, made once at start; empty: the null (headless) one.
  PlatformFactory platform;
};

struct TimeState {
  double time = 0, unscaledTime = 0, fixedTime = 0;
  float deltaTime = 0, unscaledDeltaTime = 0;
  float timeScale = 1, fixedDeltaTime = 0.02f;
  double fixedAccumulator = 0;
  int64_t frameCount = 0;
  bool inFixedStep = false;
};

// Base of per-engine services other modules keep (Engine::System<T>()).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* Instance();
  const EngineOptions& options() const { return mOptions; }

  // Loads scene 0 (once); Step() calls it when nobody did.
  void Start();
  // Runs one frame of `dt` seconds of real time.
  void Step(float dt);
  bool quitRequested() const { return mQuitRequested; }
  void RequestQuit();
  // Queues a pause or resume for the next frame's platform phase.
  void PostPause(bool paused);
  Platform& platform() { return *mPlatform; }
  // The events polled in this frame's platform phase, for its hooks.
  const std::vector<PlatformEvent>& platformEvents() const { return mPlatformEvents; }

  TimeState& time() { return mTime; }
  PrefsStore& prefs();

  using Hook = std::function<void()>;
  // A system's hook: `name` (unique within the phase) lets other hooks name
  // their place relative to it; `place` names this one's (see HookPlace).
  // A hook added while its phase runs first runs the next time.
  void AddHook(FramePhase phase, std::string name, Hook hook, HookPlace place = {});
  // An unnamed hook: priority 0, after the hooks added before it.
  void AddHook(FramePhase phase, Hook hook) { AddHook(phase, std::string(), std::move(hook)); }
  // The names of the phase's hooks in the order they run ("" for unnamed).
  std::vector<std::string> HookNames(FramePhase phase);
  // Runs after every destroyed object was removed at the frame's end.
  void AddPostFrameHook(Hook hook) { mPostFrame.push_back(std::move(hook)); }

  // Spends the time until `until` between frames: systems whose work must
  // not wait for the next frame (transfers) serve it as it comes; with none
  // busy the thread sleeps. The platform's frame pacing calls this.
  void Idle(std::chrono::steady_clock::time_point until);
  // A system's share of Idle: waits at most until the time given, serving
  // its work; false when it had nothing to wait for.
  using IdleServer = std::function<bool(std::chrono::steady_clock::time_point)>;
  // `pending` tells whether the system has such work now.
  void AddIdleServer(IdleServer server, std::function<bool()> pending) {
    mIdleServers.push_back({std::move(server), std::move(pending)});
  }
  // Some system has work between frames (a window then does not wait for
  // the display to show a frame, so that time goes to that work).
  bool HasIdleWork() const {
    for (const auto& s : mIdleServers)
      if (s.pending && s.pending()) return true;
    return false;
  }

  template <class T>
  T& System() {
    auto& slot = mSystems[typeid(T)];
    if (!slot) {
      slot = std::make_unique<T>(*this);
      mSystemOrder.push_back(typeid(T));
    }
    return static_cast<T&>(*slot);
  }

  // Object store.
  SceneObject* AdoptSceneObject(std::unique_ptr<SceneObject> obj);
  const std::vector<std::unique_ptr<SceneObject>>& sceneObjects() const { return mObjects; }
  // Enters a behaviour in the lists of the frame hooks it overrides.
  void RegisterBehaviour(Behaviour* b);
  // How many behaviours the frame visits for one hook (a Behaviour::HOOK_*
  // bit): those that override it; removed ones count until the frame ends.
  size_t HookedBehaviours(uint32_t hook) const;
  void Destroy(Object* obj);
  // Removes at once, except an object code running now stands on (see
  // Pin): that one is destroyed as by Destroy, at the end of the frame.
  void DestroyImmediate(Object* obj);
  // Pins `obj` while `*running` > 0: DestroyImmediate of it, or of a scene
  // object above it, then waits for the frame's end, so the running code
  // (a script state calling into the host) is not freed under its own
  // call. The pin goes with the object or with `running`'s owner.
  void Pin(Object* obj, std::weak_ptr<const int> running);
  void Unpin(Object* obj);
  // Scene loading: takes effect at the end of the current frame (at once
  // when no frame runs).
  void RequestSceneLoad(int index);
  int activeSceneIndex() const { return mActiveScene; }
  bool inFrame() const { return mInFrame; }

 private:
  friend class SceneObject;
  friend class Behaviour;
  void RunHooks(FramePhase phase);
  void OrderHooks(int phase);
  bool IsPinned(Object* obj);
  void DispatchPause(bool paused);
  void DeliverPlatformEvents();
  template <class Call>
  void RunBehaviours(int list, const char* hook, Call call);
  void RunStartHooks();
  // A behaviour became active and enabled before it started.
  void QueueStart(Behaviour* b);
  void NoteBehaviourGone() { mBehaviourGone = true; }
  void ProcessDestroyed();
  void RemoveSceneObjectTree(SceneObject* root);
  void LoadSceneNow(int index);
  void CompactBehaviours();

  EngineOptions mOptions;
  // Made first and gone last: every teardown hook may still read the screen.
  std::unique_ptr<Platform> mPlatform;
  std::vector<PlatformEvent> mPlatformEvents;
  TimeState mTime;
  std::unique_ptr<PrefsStore> mPrefs;
  struct PhaseHook {
    std::string name;
    HookPlace place;
    Hook hook;
  };
  struct PhaseHooks {
    std::vector<PhaseHook> added;  // in the order added
    std::vector<size_t> order;     // indices into `added`, in run order
    bool stale = false;            // `order` must be worked out again
  };
  PhaseHooks mHooks[static_cast<int>(FramePhase::Count)];
  // Hooks added to the phase that is running wait here until it ends.
  int mRunningPhase = -1;
  std::vector<PhaseHook> mAddedWhileRunning;
  // A deque: a running post-frame hook may add hooks without moving itself.
  std::deque<Hook> mPostFrame;
  struct IdleEntry {
    IdleServer serve;
    std::function<bool()> pending;
  };
  std::vector<IdleEntry> mIdleServers;
  std::unordered_map<std::type_index, std::unique_ptr<EngineSystem>> mSystems;
  std::vector<std::type_index> mSystemOrder;
  std::vector<std::unique_ptr<SceneObject>> mObjects;
  // Per frame hook (FixedUpdate, Update, LateUpdate, OnGui, OnPause): the
  // behaviours that override it, in registration order.
  static constexpr int HOOK_LISTS = 5;
  // A plain pointer is read while no behaviour went since the last sweep;
  // after that, the handle tells whether it is still there.
  struct HookedBehaviour {
    Behaviour* ptr;
    ObjectRef<Behaviour> ref;
    Behaviour* get(bool someGone) const;
  };
  std::vector<HookedBehaviour> mByHook[HOOK_LISTS];
  // Behaviours active and enabled but not started: a heap by registration
  // order, so start hooks run in the order the behaviours were added.
  struct QueuedStart {
    uint64_t sequence;
    ObjectRef<Behaviour> behaviour;
    bool operator>(const QueuedStart& o) const { return sequence > o.sequence; }
  };
  std::vector<QueuedStart> mStartQueue;
  uint64_t mNextSequence = 1;
  bool mBehaviourGone = false;  // the lists hold refs of removed behaviours
  std::vector<ObjectRef<Object>> mDestroyQueue;
  struct PinnedObject {
    ObjectRef<Object> object;
    std::weak_ptr<const int> running;
  };
  std::vector<PinnedObject> mPinned;
  int mActiveScene = -1;
  int mPendingScene = -1;
  bool mStarted = false;
  bool mInFrame = false;
  bool mQuitRequested = false;
};

// Marks an object for removal at the end of the frame.
void Destroy(Object* obj);
// Removes at once; for teardown and tools.
void DestroyImmediate(Object* obj);
// Moves a top-level object (and its subtree) out of the loaded scene, so
// that scene loads leave it in place.
void DontDestroyOnLoad(SceneObject* obj);

}  // namespace skiff
