#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/Font.h"
#include "engine/core/Engine.h"
#include "engine/ui/FontFace.h"

namespace skiff {

// The engine's open fonts: one FontFace (and glyph atlas) per Font asset,
// dropped when the asset goes. Texts without a font use the default font:
// the one set here, else the first system font found among SYSTEM_FONTS
// (so texts show before any bundle is loaded, as the preload view needs).
class FontLibrary final : public EngineSystem {
 public:
  explicit FontLibrary(Engine& engine);
  ~FontLibrary() override;

  // Where a device keeps fonts that cover Chinese and Latin text.
  static const std::vector<std::string>& SystemFonts();

  // The face for `font`, or for the default font when `font` is null; null
  // when neither can be read (logged once per font).
  FontFace* FaceFor(const Font* font);
  // Null restores the system font.
  void SetDefaultFont(const Font* font) { mDefault = const_cast<Font*>(font); }
  const Font* defaultFont();

  // Pushes the glyphs added this frame into the atlas textures.
  void Flush();

 private:
  struct Entry {
    ObjectRef<Font> font;
    std::unique_ptr<FontFace> face;  // null: unreadable
  };
  FT_Library mLib = nullptr;
  std::unordered_map<int, Entry> mFaces;  // by the font's instance id
  ObjectRef<Font> mDefault;
  std::unique_ptr<Font> mSystemFont;
  bool mSystemLooked = false;
};

}  // namespace skiff
