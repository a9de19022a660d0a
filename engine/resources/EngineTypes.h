#pragma once
namespace skiff {
// Registers every engine module's types with the type registry, so that
// templates and scripts can name them. Safe to call more than once.
void RegisterEngineTypes();
}  // namespace skiff
