/*
 * Registers the 2D camera components by asking each for its static type.
 */
#include "engine/camera2d/Camera2dTypes.h"

#include "engine/camera2d/Confiner2D.h"
#include "engine/camera2d/VirtualCamera2D.h"

namespace skiff {
void RegisterCamera2dTypes() {
  VirtualCamera2D::StaticType();
  Confiner2D::StaticType();
}
}  // namespace skiff
