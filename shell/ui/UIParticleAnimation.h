#pragma once
#include <functional>
#include <vector>

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Component.h"

namespace skiff::shell {

// Plays the particle systems under its object for `duration` seconds of game
// time, then hides the object and reports it to onComplete; looping, it
// never hides. Each Play shows the object again, which restarts the timer.
class UIParticleAnimation : public Behaviour {
  SKIFF_OBJECT(UIParticleAnimation)
 public:
  float duration = 1;
  bool isLoop = false;
  std::function<void(SceneObject*)> onComplete;

  void Play();
  // Scales every particle system's original local scale by `scale`.
  void SetScale(float scale);

  void OnStart() override;
  void OnEnable() override;
  void Update() override;

  int systemCount() const { return static_cast<int>(mPars.size()); }

 private:
  void Collect();
  struct System {
    ObjectRef<ParticleSystem> system;
    Vector3 scale;  // the local scale it was collected with
  };
  std::vector<System> mPars;
  bool mCollected = false;
  float mDeltaTime = 0;
  float mScale = 1;
};

}  // namespace skiff::shell
