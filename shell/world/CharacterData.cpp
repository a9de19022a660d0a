/*
 * Cuts the flat sprite list into strips, one per facing. GetSprites() compares hCount, vCount and
 * the sprite count with those of the last cut, calls Build() when one differs, and looks the
 * facing up in m_Dict.
 */
#include "shell/world/CharacterData.h"

#include <algorithm>

namespace skiff::shell {

SKIFF_DEFINE_TYPE(CharacterData, Component::StaticType()) {
  t.describe("A character's sprite sheet, one strip of frames per facing.");
  t.field("hCount", &CharacterData::hCount, "Frames per facing (columns).");
  t.field("vCount", &CharacterData::vCount, "Facings (rows).");
  t.field("sprites", &CharacterData::sprites, "vCount x hCount sprites, facing by facing.");
  t.method(
       "GetSprites", +[](CharacterData& d, int32_t dir) { return d.GetSprites(dir); },
       "The frame strip of a facing; empty when the sheet has none.")
      .params("dir");
}

void CharacterData::Build() {
  m_Dict.clear();
  mBuilt = true;
  mBuiltH = hCount;
  mBuiltV = vCount;
  mBuiltCount = sprites.size();
  if (hCount < 1 || vCount < 1) return;
  const auto h = static_cast<size_t>(hCount);
  // Only rows the sheet reaches: a huge vCount over a small sheet costs nothing.
  for (int32_t d = 0; d < vCount; ++d) {
    // With hCount 4 and 10 sprites, facings 0 and 1 get four frames, facing 2 gets sprites 8 and
    // 9, and facing 3 would start at 12, which ends the loop.
    const size_t first = static_cast<size_t>(d) * h;
    if (first >= sprites.size()) break;
    const size_t end = std::min(first + h, sprites.size());
    m_Dict.emplace(d, Sprites(sprites.begin() + static_cast<std::ptrdiff_t>(first),
                              sprites.begin() + static_cast<std::ptrdiff_t>(end)));
  }
}

// A returned strip lives in m_Dict, so the next rebuild ends its life.
const CharacterData::Sprites& CharacterData::GetSprites(int32_t dir) {
  static const Sprites NONE;
  if (!mBuilt || mBuiltH != hCount || mBuiltV != vCount || mBuiltCount != sprites.size()) Build();
  const auto it = m_Dict.find(dir);
  return it == m_Dict.end() ? NONE : it->second;
}

}  // namespace skiff::shell
