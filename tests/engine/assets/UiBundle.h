/*
 * Supplies a fixed bundle as an index plus matching payloads. UiIndex describes the assets, and
 * WriteUiBundle writes an archive entry for each path an "entry" field names, so the two must be
 * changed together. The prefab text is also usable alone, for tests that want its sprite reference
 * without a bundle.
 */
#pragma once
// The bundle most asset tests read: one asset of every type, an atlas with
// two sprites and a prefab pointing at one of them.
#include "tests/engine/assets/BundleFiles.h"

namespace skiff::test {

inline const char* PANEL_PREFAB = R"({"name": "Panel", "components": [
  {"component": "RectTransform"},
  {"component": "Image", "sprite": {"asset": "assets/ui/main/atlas.png/cancel", "type": "Sprite"}}]})";

inline nlohmann::json UiIndex() {
  return nlohmann::json::parse(R"({"name": "ui/main", "assets": [
    {"name": "assets/ui/main/bg.png", "type": "Texture", "entry": "assets/ui/main/bg.png"},
    {"name": "assets/ui/main/atlas.png", "type": "Texture", "entry": "assets/ui/main/atlas.png", "sub": [
      {"name": "assets/ui/main/atlas.png/ok", "type": "Sprite", "rect": [0, 0, 4, 4], "pivot": [0, 1],
       "pixelsPerUnit": 50},
      {"name": "assets/ui/main/atlas.png/cancel", "type": "Sprite", "rect": [4, 0, 4, 4], "border": [1, 1, 1, 1]}]},
    {"name": "assets/ui/main/icon", "type": "Sprite", "texture": "assets/ui/main/bg.png", "rect": [1, 1, 2, 2]},
    {"name": "assets/ui/main/hello.txt", "type": "TextAsset", "entry": "assets/ui/main/hello.txt"},
    {"name": "assets/ui/main/panel.prefab", "type": "Prefab", "entry": "assets/ui/main/panel.prefab"},
    {"name": "assets/ui/main/glow.mat", "type": "Material",
     "meta": {"shader": "UI/Glow", "floats": {"strength": 0.75, "speed": 2}}},
    {"name": "assets/ui/main/click.ogg", "type": "AudioClip", "entry": "assets/ui/main/click.ogg",
     "meta": {"length": 1.25}},
    {"name": "assets/ui/main/body.ttf", "type": "Font", "entry": "assets/ui/main/body.ttf",
     "meta": {"family": "Body", "size": 24}}]})");
}

inline void WriteUiBundle(const std::filesystem::path& path) {
  // The atlas is 8 x 4 so that its two 4 x 4 sprites lie side by side, and its seed 3 sets its
  // pixels apart from the background's default 7. The audio and font payloads are placeholder
  // text, so this bundle suits loading and metadata checks but not decoding them.
  WriteBundle(path, UiIndex(),
              {{"assets/ui/main/bg.png", Png(6, 4), true},
               {"assets/ui/main/atlas.png", Png(8, 4, 3), true},
               {"assets/ui/main/hello.txt", "hello, bundle"},
               {"assets/ui/main/panel.prefab", PANEL_PREFAB},
               {"assets/ui/main/click.ogg", "OggS-not-really", true},
               {"assets/ui/main/body.ttf", "ttf-bytes"}});
}

}  // namespace skiff::test
