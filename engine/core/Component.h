#pragma once
#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace skiff {

class Collider2D;
class SceneObject;
class Transform;

// A part of a scene object; owned by it.
class Component : public Object {
  SKIFF_OBJECT(Component)
 public:
  bool hooksLive() const { return mHooksLive; }
  SceneObject* gameObject() const { return mGameObject; }
  Transform* transform() const;
  const std::string& tag() const;

  template <class T>
  T* GetComponent() const;

  // Engine hooks. Components that are not behaviours get OnCreate and
  // OnDestroy only.
  virtual void OnCreate() {}
  virtual void OnDestroy() {}

 private:
  friend class SceneObject;
  SceneObject* mGameObject = nullptr;  // the owner; always outlives this
  bool mHooksLive = false;             // OnCreate ran and OnDestroy has not
};

// A component with the frame hooks and an enabled switch.
class Behaviour : public Component {
  SKIFF_OBJECT(Behaviour)
 public:
  // The frame hooks a behaviour may override, as bits: the frame visits a
  // behaviour only for the hooks its type overrides (BehaviourHookMask).
  static constexpr uint32_t HOOK_FIXED_UPDATE = 1u << 0;
  static constexpr uint32_t HOOK_UPDATE = 1u << 1;
  static constexpr uint32_t HOOK_LATE_UPDATE = 1u << 2;
  static constexpr uint32_t HOOK_GUI = 1u << 3;
  static constexpr uint32_t HOOK_PAUSE = 1u << 4;
  static constexpr uint32_t ALL_HOOKS = (1u << 5) - 1;

  ~Behaviour() override;

  bool enabled() const { return mEnabled; }
  void setEnabled(bool on);
  // Enabled, and its object active in the hierarchy, and not destroyed.
  bool isActiveAndEnabled() const;
  bool started() const { return mStarted; }

  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnPause(bool /*paused*/) {}
  virtual void OnQuit() {}
  virtual void OnGui() {}
  // A trigger collider began or ended overlapping one of this object's
  // colliders; called by the 2D physics system after its step.
  virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
  virtual void OnTriggerExit2D(Collider2D& /*other*/) {}

 private:
  friend class SceneObject;
  friend class Engine;
  // Runs OnEnable/OnDisable when the effective state changes.
  void RefreshActive();
  bool mEnabled = true;
  bool mStarted = false;
  bool mWasActive = false;      // last state OnEnable/OnDisable reported
  bool mStartQueued = false;    // waits in the engine's start list
  uint32_t mHooks = ALL_HOOKS;  // the hooks its type overrides
  uint64_t mSequence = 0;       // registration order: the frame's order
};

namespace detail {
// `member` is &T::Hook: it names Behaviour's own member exactly when no
// class between Behaviour and T declares the hook.
template <class Sig, class Member>
constexpr bool DeclaresHook(Member) {
  return !std::is_same_v<Member, Sig Behaviour::*>;
}
}  // namespace detail

// The hooks class T overrides, decided at compile time. A hook whose name
// T cannot take the address of (private, overloaded) counts as overridden,
// so that no override is ever missed.
template <class T>
constexpr uint32_t BehaviourHookMask() {
  if constexpr (!std::is_base_of_v<Behaviour, T>) {
    return 0;
  } else {
    uint32_t mask = 0;
#define SKIFF_HOOK_BIT(Hook, Sig, Bit)                               \
  if constexpr (requires { &T::Hook; }) {                            \
    if (detail::DeclaresHook<Sig>(&T::Hook)) mask |= Behaviour::Bit; \
  } else {                                                           \
    mask |= Behaviour::Bit;                                          \
  }
    SKIFF_HOOK_BIT(FixedUpdate, void(), HOOK_FIXED_UPDATE)
    SKIFF_HOOK_BIT(Update, void(), HOOK_UPDATE)
    SKIFF_HOOK_BIT(LateUpdate, void(), HOOK_LATE_UPDATE)
    SKIFF_HOOK_BIT(OnGui, void(), HOOK_GUI)
    SKIFF_HOOK_BIT(OnPause, void(bool), HOOK_PAUSE)
#undef SKIFF_HOOK_BIT
    return mask;
  }
}

}  // namespace skiff

#include "engine/core/SceneObject.h"
