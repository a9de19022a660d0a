/*
 * Registers each render component by calling its StaticType(), Renderer before the derived
 * SpriteRenderer.
 */
#include "engine/render/RenderTypes.h"

#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

namespace skiff {
void RegisterRenderTypes() {
  Camera::StaticType();
  Renderer::StaticType();
  SpriteRenderer::StaticType();
}
}  // namespace skiff
