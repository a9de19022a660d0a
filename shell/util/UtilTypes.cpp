/*
 * Touches StaticType() of three util classes, so that one call registers them all together.
 */
#include "shell/util/UtilTypes.h"

#include "shell/util/AnimationSequence.h"
#include "shell/util/UIDebug.h"
#include "shell/util/Util.h"

namespace skiff::shell {
void RegisterUtilTypes() {
  AnimationSequence::StaticType();
  Util::StaticType();
  UIDebug::StaticType();
}
}  // namespace skiff::shell
