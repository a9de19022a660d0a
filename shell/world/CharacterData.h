#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/core/Component.h"

namespace skiff::shell {

// One character's sprite sheet: vCount facings of hCount frames each,
// direction-major (the frames of facing d are d * hCount onwards).
class CharacterData : public Component {
  SKIFF_OBJECT(CharacterData)
 public:
  using Sprites = std::vector<ObjectRef<Sprite>>;
  int32_t hCount = 4;
  int32_t vCount = 4;
  Sprites sprites;

  // The frame strip of facing `dir`. A strip holds the sprites the sheet
  // has, so a short sheet gives short (or no) strips; a facing outside
  // 0..vCount - 1 has none. Empty when there is no strip.
  const Sprites& GetSprites(int32_t dir);

 private:
  void Build();
  std::unordered_map<int32_t, Sprites> m_Dict;
  // What the strips were cut from; a change cuts them again.
  int32_t mBuiltH = 0, mBuiltV = 0;
  size_t mBuiltCount = 0;
  bool mBuilt = false;
};

}  // namespace skiff::shell
