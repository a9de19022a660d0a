// Util: skeletal animation playback.
#include <memory>

#include "engine/anim/Armature.h"
#include "engine/anim/ArmatureFactory.h"
#include "shell/util/Util.h"

namespace skiff::shell {

namespace {
Armature* ArmatureOf(SceneObject* go) { return go ? go->GetComponent<Armature>() : nullptr; }
}  // namespace

void Util::PlayDragonBones(SceneObject* go) {
  if (Armature* a = ArmatureOf(go)) a->Play();
}

void Util::PlayDragonBones(SceneObject* go, int times, std::function<void()> callback) {
  Armature* a = ArmatureOf(go);
  if (!a) return;
  // The listener removes itself before the callback runs, so a later
  // completion (or a play the callback starts) does not call it again.
  auto id = std::make_shared<int>(0);
  ObjectRef<Armature> ref(a);
  *id = a->AddEventListener(Armature::COMPLETE, [id, ref, callback = std::move(callback)](const ArmatureEvent&) {
    if (Armature* self = ref.get()) self->RemoveEventListener(*id);
    if (callback) callback();
  });
  if (!a->Play(a->animationName, times)) a->RemoveEventListener(*id);
}

void Util::StopDragonBones(SceneObject* go) {
  if (Armature* a = ArmatureOf(go)) a->Stop();
}

void Util::RemoveDragonBones(const std::string& name) {
  ArmatureFactory::RemoveSkeletonData(name, true);
  ArmatureFactory::RemoveTextureAtlasData(name, true);
}

}  // namespace skiff::shell
