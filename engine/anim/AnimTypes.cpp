/*
 * Gathers the module's registrations in one call; ParticleShape is listed by hand, so a new shape
 * needs its own name and value pair here.
 */
#include "engine/anim/AnimTypes.h"

#include "engine/anim/Armature.h"
#include "engine/anim/ParticleSystem.h"

namespace skiff {
void RegisterAnimTypes() {
  Armature::StaticType();
  ParticleSystem::StaticType();
  DeclareEnum<ParticleShape>("ParticleShape", {{"Point", ParticleShape::Point},
                                               {"Circle", ParticleShape::Circle},
                                               {"Cone", ParticleShape::Cone},
                                               {"Box", ParticleShape::Box}});
}
}  // namespace skiff
