/*
 * Keeps a renderer in the RenderSystem's list from OnEnable to OnDisable. A subclass overriding
 * either must call the base version, or it is not drawn or stays listed after being disabled.
 */
#include "engine/render/Renderer.h"

#include "engine/render/RenderSystem.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Renderer, Behaviour::StaticType()) {
  t.describe("Base of everything drawn in the world.");
  t.field("sortingOrder", &Renderer::sortingOrder, "Drawing order within the sorting layer.");
  t.field("sortingLayerName", &Renderer::sortingLayerName, "The sorting layer drawn in.");
  t.readOnly("bounds", &Renderer::bounds, "World-space bounds of what it draws.");
}

void Renderer::OnEnable() { Engine::Instance()->System<RenderSystem>().Register(this); }

void Renderer::OnDisable() { Engine::Instance()->System<RenderSystem>().Unregister(this); }

}  // namespace skiff
