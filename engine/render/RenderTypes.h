#pragma once
namespace skiff {
// Registers the render component types (Camera, Renderer, SpriteRenderer).
void RegisterRenderTypes();
}  // namespace skiff
