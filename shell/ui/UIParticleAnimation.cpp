/*
 * Runs a countdown on an object that holds particle systems and hides the object when time is up.
 * OnStart records the systems with their scales, OnEnable zeroes the timer and Update advances it.
 * SetScale works from the recorded scales, so it has no effect until OnStart has run.
 */
#include "shell/ui/UIParticleAnimation.h"

#include "engine/core/Guard.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UIParticleAnimation, Behaviour::StaticType()) {
  t.describe("Plays the particle systems under its object for a time, then hides the object.");
  t.field("duration", &UIParticleAnimation::duration, "Seconds of game time before the object is hidden.");
  t.field("isLoop", &UIParticleAnimation::isLoop, "Never hide the object.");
  t.field("onComplete", &UIParticleAnimation::onComplete, "Called with the object after it was hidden.");
  t.method("Play", &UIParticleAnimation::Play, "Shows the object, which restarts the timer.");
  t.method("SetScale", &UIParticleAnimation::SetScale, "Scales the particle systems' original scales.").params("scale");
}

void UIParticleAnimation::Collect() {
  // The scales read here are the base of every later SetScale; collecting again after a scaling
  // would make the factors compound.
  mPars.clear();
  for (ParticleSystem* p : gameObject()->GetComponentsInChildren<ParticleSystem>(true))
    mPars.push_back({ObjectRef<ParticleSystem>(p), p->transform()->localScale()});
  mCollected = true;
}

void UIParticleAnimation::OnStart() { Collect(); }

void UIParticleAnimation::OnEnable() { mDeltaTime = 0; }

void UIParticleAnimation::Update() {
  if (isLoop) {
    setEnabled(false);  // the particles keep playing
    return;
  }
  mDeltaTime += Time::deltaTime();
  // The object is hidden in the first frame that reaches the duration: with duration 1 and frames
  // of 0.4 s, in the third, at 1.2.
  if (mDeltaTime < duration) return;
  SceneObject* self = gameObject();
  // Hidden before the callback, so a handler that calls Play has the last word and the object
  // stays shown.
  self->SetActive(false);
  if (onComplete) {
    auto callback = onComplete;  // the handler may replace it
    callback(self);
  }
}

void UIParticleAnimation::Play() { gameObject()->SetActive(true); }

void UIParticleAnimation::SetScale(float scale) {
  if (!mCollected || scale == mScale) return;
  // The factor applies to the original scale, not the current one: a system collected at 2 goes to
  // 1 with 0.5, then to 6 with 3.
  for (const System& s : mPars)
    if (ParticleSystem* p = s.system.get()) p->transform()->setLocalScale(s.scale * scale);
  mScale = scale;
}

}  // namespace skiff::shell
