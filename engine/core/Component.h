#pragma once
#include <string>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace skiff {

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

 private:
  friend class SceneObject;
  friend class Engine;
  // Runs OnEnable/OnDisable when the effective state changes.
  void RefreshActive();
  bool mEnabled = true;
  bool mStarted = false;
  bool mWasActive = false;  // last state OnEnable/OnDisable reported
};

}  // namespace skiff

#include "engine/core/SceneObject.h"
