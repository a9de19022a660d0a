#include "shell/util/AnimationSequence.h"

#include "engine/core/Console.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(AnimationSequence, Behaviour::StaticType()) {
  t.describe("Plays the armature's animations one after another, starting over after the last.");
  // Entries are structs, so they stay template data; scripts call Replay.
  t.field("configs", &AnimationSequence::configs, "The animations to play, each with its number of rounds.");
  t.method("Replay", &AnimationSequence::Replay, "Starts again from the first entry.");
  t.readOnly("index", &AnimationSequence::index, "The entry playing now.");
}

void AnimationSequence::OnStart() {
  mIndex = 0;
  Armature* a = GetComponent<Armature>();
  mArmature = a;
  if (!a) return;
  mListener = a->AddEventListener(Armature::COMPLETE, [this](const ArmatureEvent&) { OnComplete(); });
  PlayCurrent();
}

void AnimationSequence::OnComplete() {
  if (IsDestroyed() || configs.empty()) return;
  mIndex = (mIndex + 1) % static_cast<int>(configs.size());
  PlayCurrent();
}

void AnimationSequence::Replay() {
  mIndex = 0;
  PlayCurrent();
}

void AnimationSequence::PlayCurrent() {
  Armature* a = mArmature.get();
  if (!a) return;
  if (mIndex < 0 || mIndex >= static_cast<int>(configs.size())) {
    Console::Error("AnimationSequence " + gameObject()->name() + ": entry " + std::to_string(mIndex) + " outside the " +
                   std::to_string(configs.size()) + " configured");
    return;
  }
  const AnimationSequenceConfig& c = configs[mIndex];
  a->Play(c.name, c.times);
}

void AnimationSequence::OnDestroy() {
  if (Armature* a = mArmature.get()) a->RemoveEventListener(mListener);
  mArmature.reset();
  mListener = 0;
}

}  // namespace skiff::shell
