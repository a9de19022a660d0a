#include "engine/anim/AnimTypes.h"

#include "engine/anim/Armature.h"

namespace skiff {
void RegisterAnimTypes() { Armature::StaticType(); }
}  // namespace skiff
