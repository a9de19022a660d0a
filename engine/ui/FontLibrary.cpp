/*
 * Hands out one FontFace per font, opened on first request and kept under the font's instance id.
 * FaceFor swaps a null font for the default one, which is the font set by the game or a system
 * font loaded from disk on first need. Flush passes on to every open face. The FreeType library
 * handle is shared by them all and has to outlive them.
 */
#include "engine/ui/FontLibrary.h"

#include <fstream>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/core/Console.h"

namespace skiff {

FontLibrary::FontLibrary(Engine&) {
  if (FT_Init_FreeType(&mLib) != 0) {
    // FaceFor checks for this null and returns no face, so a failed start does not stop the
    // engine.
    mLib = nullptr;
    Console::Error("FreeType failed to start; texts are not drawn");
  }
}

FontLibrary::~FontLibrary() {
  mFaces.clear();  // faces before the library that made them
  if (mLib) FT_Done_FreeType(mLib);
}

// Tried from top to bottom, and the first readable file wins, so the fonts with Chinese glyphs
// stand before the Latin ones.
const std::vector<std::string>& FontLibrary::SystemFonts() {
  static const std::vector<std::string> fonts = {
      "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",          // fonts-wqy-microhei
      "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",  // fonts-noto-cjk
      "/system/fonts/NotoSansCJK-Regular.ttc",                   // Android
      "/system/fonts/NotoSansSC-Regular.otf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",  // Latin only
      "/system/fonts/Roboto-Regular.ttf",
  };
  return fonts;
}

const Font* FontLibrary::defaultFont() {
  // The handle reads null once the set font is destroyed, and texts then fall back to the system
  // font.
  if (const Font* f = mDefault.get()) return f;
  if (!mSystemLooked) {
    // Set before the search, so a device with no usable font is searched and warned about once.
    mSystemLooked = true;
    for (const std::string& path : SystemFonts()) {
      // Opened at the end, so tellg gives the file's size; the read below has to seek back to the
      // start first.
      std::ifstream in(path, std::ios::binary | std::ios::ate);
      if (!in) continue;
      const std::streamoff size = in.tellg();
      if (size <= 0 || size > (64 << 20)) continue;
      std::vector<uint8_t> bytes(static_cast<size_t>(size));
      in.seekg(0);
      if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) continue;
      mSystemFont = std::make_unique<Font>(std::move(bytes), path, 0);
      mSystemFont->setName(path);
      break;
    }
    if (!mSystemFont) Console::Warning("No font to draw texts with: no system font found");
  }
  return mSystemFont.get();
}

FontFace* FontLibrary::FaceFor(const Font* font) {
  if (!font) font = defaultFont();
  if (!font || !mLib) return nullptr;
  auto it = mFaces.find(font->GetInstanceID());
  // An entry with a living font but a null face is a hit: the unreadable font returns null without
  // being opened or logged again.
  if (it == mFaces.end() || !it->second.font.get()) {
    // Faces of fonts that went are dropped when their id is met again or on
    // the next miss, so a game that cycles fonts keeps no dead atlases.
    for (auto i = mFaces.begin(); i != mFaces.end();) i = i->second.font.get() ? std::next(i) : mFaces.erase(i);
    std::string why;
    Entry e{const_cast<Font*>(font), FontFace::Open(mLib, font->bytes(), &why)};
    if (!e.face) Console::Error("Font " + font->name() + ": " + why);
    // Emplace does not replace an existing key, so this relies on the sweep above having removed a
    // dead entry with the same id.
    it = mFaces.emplace(font->GetInstanceID(), std::move(e)).first;
  }
  return it->second.face.get();
}

void FontLibrary::Flush() {
  for (auto& [id, e] : mFaces)
    if (e.face) e.face->Flush();
}

}  // namespace skiff
