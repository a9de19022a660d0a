#include "shell/util/UtilTypes.h"

#include "shell/util/AnimationSequence.h"

namespace skiff::shell {
void RegisterUtilTypes() { AnimationSequence::StaticType(); }
}  // namespace skiff::shell
