/*
 * Registers the abstract mesh-effect base as a described type under Behaviour.
 */
#include "engine/ui/BaseMeshEffect.h"

namespace skiff {

SKIFF_DEFINE_TYPE(BaseMeshEffect, Behaviour::StaticType()) {
  t.describe("Base of components that rewrite a graphic's mesh before it is drawn.");
}

}  // namespace skiff
