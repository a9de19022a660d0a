#include "engine/render/Renderer.h"

#include "engine/render/RenderSystem.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Renderer, Behaviour::StaticType()) {
  t.field("sortingOrder", &Renderer::sortingOrder);
  t.field("sortingLayerName", &Renderer::sortingLayerName);
}

void Renderer::OnEnable() { RenderSystem::Get().Register(this); }

void Renderer::OnDisable() { RenderSystem::Get().Unregister(this); }

}  // namespace skiff
