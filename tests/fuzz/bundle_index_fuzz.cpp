// bundle.json itself, over a fixed archive of real payloads: any text is
// refused with a reason or opens a bundle whose every asset loads as every
// type or fails cleanly, and which unloads whole.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <zip.h>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Texture.h"
#include "engine/core/Files.h"
#include "tests/fuzz/FuzzEngine.h"

namespace {

// A 2x2 RGBA PNG.
const std::string PNG_2X2(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x02\x08\x06\x00\x00"
    "\x00\x72\xb6\x0d\x24\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\x0a\x21\x14\x00\x45\xcc\x07"
    "\xf9\x66\xcb\xff\x39\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    73);

// The payload entries the fuzzed index may name (its own bundle.json is
// never read).
const std::string& Archive() {
  static const std::string bytes = [] {
    const std::string path = "/tmp/skiff-fuzz-index-" + std::to_string(::getpid()) + ".ab";
    skiff::BundleWriter w("fixture");
    w.AddAsset({{"name", "a.png"}, {"type", "Texture"}}, "a.png", PNG_2X2);
    w.AddAsset({{"name", "bad.png"}, {"type", "Texture"}}, "bad.png", PNG_2X2.substr(0, 40));
    w.AddAsset({{"name", "t.txt"}, {"type", "TextAsset"}}, "t.txt", "hello");
    w.AddAsset({{"name", "p.prefab"}, {"type", "Prefab"}}, "p.prefab",
               R"({"name": "P", "components": [{"component": "RectTransform"}, {"component": "Image",)"
               R"( "sprite": {"asset": "s", "type": "Sprite"}}], "children": [{"name": "C", "active": false}]})");
    w.AddAsset(
        {{"name", "m.json"}, {"type", "AssetBundleManifest"}}, "m.json",
        R"({"bundles": [{"name": "a.ab", "dependencies": ["b.ab"]}, {"name": "b.ab", "dependencies": ["a.ab"]}]})");
    w.AddAsset({{"name", "f.ttf"}, {"type", "Font"}}, "f.ttf", "not really a font");
    w.AddAsset({{"name", "c.ogg"}, {"type", "AudioClip"}}, "c.ogg", "OggS");
    std::string why;
    if (!w.Write(path, &why)) std::abort();
    auto read = skiff::files::ReadAll(path);
    ::unlink(path.c_str());
    if (!read) std::abort();
    return *read;
  }();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  skiff::Engine& engine = skiff::fuzz::SharedEngine();
  auto j = nlohmann::json::parse(std::string_view(reinterpret_cast<const char*>(data), size), nullptr, false);
  if (j.is_discarded()) return 0;
  const std::string& archive = Archive();
  zip_error_t ze;
  zip_error_init(&ze);
  zip_source_t* src = zip_source_buffer_create(archive.data(), archive.size(), 0, &ze);
  zip_t* zip = src ? zip_open_from_source(src, ZIP_RDONLY, &ze) : nullptr;
  zip_error_fini(&ze);
  if (!zip) std::abort();
  std::string error;
  auto bundle = skiff::AssetBundle::LoadFromArchive(zip, j, &error);
  if (!bundle) {
    if (error.empty()) std::abort();
    engine.Step(0.02f);
    return 0;
  }
  static const char* const TYPES[] = {"",          "Texture", "Sprite", "TextAsset",           "Material",
                                      "AudioClip", "Font",    "Prefab", "AssetBundleManifest", "Nope"};
  for (const auto& name : bundle->GetAllAssetNames()) {
    if (!bundle->Contains(name)) std::abort();
    for (skiff::Object* o : bundle->LoadAssetWithSubAssets(name)) {
      if (!o) std::abort();
      if (auto* t = dynamic_cast<skiff::Texture*>(o)) (void)t->pixels();
      if (auto* m = dynamic_cast<skiff::AssetBundleManifest*>(o))
        for (const auto& b : m->GetAllAssetBundles()) (void)m->GetAllDependencies(b);
      if (auto* p = dynamic_cast<skiff::Prefab*>(o))
        if (skiff::SceneObject* copy = p->Instantiate()) skiff::DestroyImmediate(copy);
    }
    for (const char* type : TYPES) bundle->LoadAsset(name, std::string(type));
  }
  bundle->Unload(true);
  engine.Step(0.02f);
  return 0;
}

// The shared engine starts the shell, whose script state keeps library
// buffers that only Lua values point at, in LuaJIT's own allocator, which the
// leak checker cannot scan. Address errors are still caught.
extern "C" int __lsan_is_turned_off() { return 1; }
