#pragma once
// The binding's own scripts (engine/lua/scripts), compiled in so that the
// content packer ships them in every game's script bundles: the start-up
// script skiff.lua, and sproto.lua with sprotoparser.lua.
#include <string>
#include <utility>
#include <vector>

namespace skiff {
// File name and text of each, in a fixed order.
const std::vector<std::pair<std::string, std::string>>& BuiltinScripts();
}  // namespace skiff
