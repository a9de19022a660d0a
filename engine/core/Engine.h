#pragma once
// The engine instance: owns every scene object and runs the frame.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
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

// The order of the systems that share the AfterUpdate phase: tweens, then
// web requests are polled, then tasks resume, then repeating invocations.
namespace HookOrder {
constexpr int Tweens = -20;
constexpr int WebRequests = -10;
constexpr int Tasks = 0;
constexpr int Invocations = 10;
}  // namespace HookOrder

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
  EngineOptions& mutableOptions() { return mOptions; }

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
  // Within a phase, hooks run by `order` (see HookOrder), then as added. A
  // hook added while its phase runs first runs the next time.
  void AddHook(FramePhase phase, Hook hook, int order = 0);
  // Runs after every destroyed object was removed at the frame's end.
  void AddPostFrameHook(Hook hook) { mPostFrame.push_back(std::move(hook)); }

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
  void RegisterBehaviour(Behaviour* b);
  void Destroy(Object* obj);
  void DestroyImmediate(Object* obj);
  // Scene loading: takes effect at the end of the current frame (at once
  // when no frame runs).
  void RequestSceneLoad(int index);
  int activeSceneIndex() const { return mActiveScene; }
  bool inFrame() const { return mInFrame; }

 private:
  void RunHooks(FramePhase phase);
  void DispatchPause(bool paused);
  void DeliverPlatformEvents();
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
  struct OrderedHook {
    int order;
    Hook hook;
  };
  void InsertHook(int phase, OrderedHook h);
  std::vector<OrderedHook> mHooks[static_cast<int>(FramePhase::Count)];
  // Hooks added to the phase that is running wait here until it ends.
  int mRunningPhase = -1;
  std::vector<OrderedHook> mAddedWhileRunning;
  // A deque: a running post-frame hook may add hooks without moving itself.
  std::deque<Hook> mPostFrame;
  std::unordered_map<std::type_index, std::unique_ptr<EngineSystem>> mSystems;
  std::vector<std::type_index> mSystemOrder;
  std::vector<std::unique_ptr<SceneObject>> mObjects;
  std::vector<ObjectRef<Behaviour>> mBehaviours;
  std::vector<ObjectRef<Object>> mDestroyQueue;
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
