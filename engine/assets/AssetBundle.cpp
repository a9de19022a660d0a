/*
 * Opens ZIP bundles of assets, checks their index and builds the assets on demand. Both ways of
 * loading meet in Open, which has ParseIndex turn the index into mRecords and then enters the
 * bundle in the engine's list of open ones. mObjects runs parallel to mRecords: a slot stays null
 * until Load fills it through Create, and later requests share that object. Unload closes the
 * archive and either destroys the objects or hands them to the engine's kept list, from which
 * UnloadUnusedAssets later removes those that nothing in the scene reaches.
 */
#include "engine/assets/AssetBundle.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>
#include <unordered_set>
#include <utility>

#include <zip.h>

#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Font.h"
#include "engine/assets/LoadedBundles.h"
#include "engine/assets/Material.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "engine/core/Console.h"
#include "engine/core/FieldValue.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Text.h"

namespace skiff {
using nlohmann::json;

SKIFF_DEFINE_TYPE(AssetBundle, Object::StaticType()) {
  t.describe("A bundle file: an archive of assets loaded by name.");
  t.readOnly("bundleName", &AssetBundle::bundleName, "The name the bundle gives itself.");
  t.readOnly(
      "path", +[](const AssetBundle& b) { return b.path().string(); }, "The file it was opened from.");
  t.readOnly("isLoaded", &AssetBundle::isLoaded, "False once the bundle was unloaded.");
  t.method(
       "LoadAsset",
       +[](AssetBundle& b, const std::string& name, const TypeInfo* type) { return b.LoadAsset(name, type); },
       "Loads (once) the asset of that name as a type (class table or type name); nil when there is none.")
      .params("name", "type");
  t.method(
       "LoadAsset",
       +[](AssetBundle& b, const std::string& name, const std::string& type) { return b.LoadAsset(name, type); })
      .params("name", "type");
  t.method("LoadAssetWithSubAssets", &AssetBundle::LoadAssetWithSubAssets,
           "The asset, then its sub-assets in their stored order.")
      .params("name");
  t.method("GetAllAssetNames", &AssetBundle::GetAllAssetNames, "Names of the main assets, in stored order.");
  t.method("Contains", &AssetBundle::Contains, "Whether the bundle holds an asset by any name LoadAsset accepts.")
      .params("name");
  t.method("Unload", &AssetBundle::Unload, "Closes the bundle; with true the assets loaded from it are destroyed too.")
      .params("unloadAllLoadedObjects");
  t.staticMethod(
      "AllLoaded", +[] { return AssetBundle::AllLoaded(); }, "The bundles open now, in load order.");
  t.staticMethod("FindLoaded", &AssetBundle::FindLoaded, "The open bundle of that name, or nil.").params("bundleName");
  t.staticMethod("UnloadAsset", &AssetBundle::UnloadAsset, "Frees one asset's memory; false when nothing was freed.")
      .params("asset");
  t.staticMethod("UnloadUnusedAssets", &AssetBundle::UnloadUnusedAssets,
                 "Destroys the kept assets nothing uses any more; returns how many went.");
}

namespace {

constexpr const char* INDEX_ENTRY = "bundle.json";
// No payload of a mobile game comes near this; a bigger size is a broken
// or hostile archive, not something to allocate.
constexpr zip_uint64_t MAX_ENTRY_SIZE = 512ull << 20;

// Types a bundle may hold, and whether their payload is an entry.
struct KnownType {
  const char* name;
  // False means the record alone can describe the asset; an entry is still accepted.
  bool needsEntry;
};
constexpr KnownType KNOWN_TYPES[] = {
    {"Texture", true},   {"Sprite", false}, {"TextAsset", true}, {"Material", false},
    {"AudioClip", true}, {"Font", true},    {"Prefab", true},    {"AssetBundleManifest", true}};

const KnownType* FindKnownType(const std::string& name) {
  for (const auto& k : KNOWN_TYPES)
    if (name == k.name) return &k;
  return nullptr;
}

// The running engine's open bundles; none without an engine.
const std::vector<AssetBundle*>& Loaded() {
  // Gives callers something to refer to when there is no engine, since the function returns a
  // reference.
  static const std::vector<AssetBundle*> none;
  LoadedBundles* lists = LoadedBundles::OfEngine();
  return lists ? lists->open : none;
}

// The test for presence comes first because operator[] on a const json must not be given a missing
// key.
bool IsString(const json& o, const char* key) { return o.contains(key) && o[key].is_string(); }

// Sprite fields of a record; each is optional, a present one must be valid.
bool CheckSpriteFields(const json& r, std::string* why) {
  static const ResolveContext ctx{};
  // The values read here are thrown away; the check lets MakeSprite read the same fields later
  // without looking at the results.
  Rect rect;
  Vector2 pivot;
  Vector4 border;
  if (r.contains("rect") && !FieldValue<Rect>::Read(r["rect"], rect, ctx))
    return *why = "\"rect\" must be [x, y, w, h]", false;
  if (r.contains("pivot") && !FieldValue<Vector2>::Read(r["pivot"], pivot, ctx))
    return *why = "\"pivot\" must be [x, y]", false;
  if (r.contains("border") && !FieldValue<Vector4>::Read(r["border"], border, ctx))
    return *why = "\"border\" must be [left, bottom, right, top]", false;
  if (r.contains("pixelsPerUnit") && (!r["pixelsPerUnit"].is_number() || r["pixelsPerUnit"].get<double>() <= 0))
    return *why = "\"pixelsPerUnit\" must be a positive number", false;
  return true;
}

bool CheckMeta(const std::string& type, const json& meta, std::string* why) {
  if (!meta.is_object()) return *why = "\"meta\" must be an object", false;
  if (type == "AudioClip" && meta.contains("length") &&
      (!meta["length"].is_number() || meta["length"].get<double>() < 0))
    return *why = "\"length\" must be a number of seconds", false;
  if (type == "Material") {
    if (meta.contains("shader") && !meta["shader"].is_string()) return *why = "\"shader\" must be a string", false;
    if (meta.contains("floats")) {
      if (!meta["floats"].is_object()) return *why = "\"floats\" must be an object", false;
      for (const auto& [k, v] : meta["floats"].items())
        if (!v.is_number()) return *why = "float " + k + " must be a number", false;
    }
    if (meta.contains("textures")) {
      if (!meta["textures"].is_object()) return *why = "\"textures\" must be an object", false;
      for (const auto& [k, v] : meta["textures"].items())
        if (!v.is_string()) return *why = "texture " + k + " must be an asset name", false;
    }
  }
  if (type == "Font") {
    if (meta.contains("family") && !meta["family"].is_string()) return *why = "\"family\" must be a string", false;
    // The sign is tested before the value is read as unsigned, where -1 would turn into a huge
    // number. A size of 3000000000 is refused because Create reads it as an int, whose limit is
    // 2147483647; 0 passes.
    if (meta.contains("size") && (!meta["size"].is_number_integer() || meta["size"].get<int64_t>() < 0 ||
                                  meta["size"].get<uint64_t>() > uint64_t(std::numeric_limits<int>::max())))
      return *why = "\"size\" must be an integer", false;
  }
  return true;
}

std::unique_ptr<Sprite> MakeSprite(Texture* texture, const json& r) {
  static const ResolveContext ctx{};
  Rect rect;
  Vector2 pivot{0.5f, 0.5f};
  if (r.contains("rect")) FieldValue<Rect>::Read(r["rect"], rect, ctx);
  if (r.contains("pivot")) FieldValue<Vector2>::Read(r["pivot"], pivot, ctx);
  float ppu = r.contains("pixelsPerUnit") ? r["pixelsPerUnit"].get<float>() : 100.0f;
  // An absent rect means the whole texture (the Sprite constructor's rule).
  auto s = std::make_unique<Sprite>(texture, rect, pivot, ppu);
  if (r.contains("border")) FieldValue<Vector4>::Read(r["border"], s->border, ctx);
  return s;
}

}  // namespace

namespace {
std::unique_ptr<AssetBundle> Failed(const std::string& why, std::string* error) {
  Console::Error(why);
  if (error) *error = why;
  return nullptr;
}
}  // namespace

std::unique_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::filesystem::path& path, std::string* error) {
  int code = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!zip) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, code);
    std::string why = "Cannot open bundle " + path.string() + ": " + zip_error_strerror(&ze);
    zip_error_fini(&ze);
    return Failed(why, error);
  }
  std::unique_ptr<AssetBundle> b(new AssetBundle());
  b->mPath = path;
  // From here the bundle owns the archive, and Unload closes it, also when Open fails.
  b->mZip = zip;
  return Open(std::move(b), nullptr, error);
}

// Takes over an archive that is already open, along with an index the caller has parsed, so
// bundle.json is not read. The archive is discarded even when loading fails, so the caller must
// not close it again. mPath stays empty, and messages show no path.
std::unique_ptr<AssetBundle> AssetBundle::LoadFromArchive(zip_t* archive, const json& index, std::string* error) {
  std::unique_ptr<AssetBundle> b(new AssetBundle());
  b->mZip = archive;
  return Open(std::move(b), &index, error);
}

std::unique_ptr<AssetBundle> AssetBundle::Open(std::unique_ptr<AssetBundle> b, const json* given, std::string* error) {
  const std::string path = b->mPath.string();
  // Nothing is registered yet when this runs, so Unload leaves the list of open bundles alone and
  // just closes the archive.
  auto fail = [&](const std::string& why) {
    b->Unload(true);
    return Failed(why, error);
  };
  json j;
  if (given) {
    j = *given;
  } else {
    // A made-up record lets the index go through ReadEntry, with its size limit and error
    // messages.
    Record index;
    index.name = INDEX_ENTRY;
    index.entry = INDEX_ENTRY;
    std::vector<uint8_t> bytes;
    if (zip_name_locate(b->mZip, INDEX_ENTRY, 0) < 0) return fail("Bundle " + path + " has no bundle.json");
    if (!b->ReadEntry(index, bytes)) return fail("Bundle " + path + ": cannot read bundle.json");
    j = json::parse(bytes.begin(), bytes.end(), nullptr, false);
  }
  std::string why = j.is_discarded() ? "not JSON" : "";
  if (why.empty()) b->ParseIndex(j, &why);
  if (!why.empty()) return fail("Bundle " + path + ": bad bundle.json: " + why);
  // The name is known only after ParseIndex, so the test for a duplicate has to wait until here.
  // Registration comes last, so that a bundle that failed does not show up in the list.
  if (FindLoaded(b->name())) return fail("Bundle " + b->name() + " is already loaded");
  // Without an engine the bundle can still load its assets but is not listed, so FindLoaded and
  // ResolveReference do not see it.
  if (LoadedBundles* lists = LoadedBundles::OfEngine()) {
    lists->open.push_back(b.get());
    b->mLists = lists;
  }
  return b;
}

// Checks the whole index before anything can be loaded; the first bad record fails the bundle.
// Records are flattened, each main asset followed by its sub-assets: a texture with two sprites
// takes indices 0, 1 and 2, and record 0 has subs {1, 2}.
bool AssetBundle::ParseIndex(const json& j, std::string* why) {
  if (!j.is_object()) return *why = "the top level must be an object", false;
  if (!IsString(j, "name") || j["name"].get<std::string>().empty()) return *why = "\"name\" must be a string", false;
  if (!j.contains("assets") || !j["assets"].is_array()) return *why = "\"assets\" must be an array", false;
  setName(j["name"].get<std::string>());
  std::unordered_set<std::string> names;
  auto add = [&](const json& r, int parent) -> bool {
    if (!r.is_object() || !IsString(r, "name") || !IsString(r, "type"))
      return *why = "every asset needs a string \"name\" and \"type\"", false;
    Record rec;
    rec.name = r["name"].get<std::string>();
    rec.type = r["type"].get<std::string>();
    rec.parent = parent;
    const KnownType* known = FindKnownType(rec.type);
    if (!known) return *why = "asset " + rec.name + " has unknown type " + rec.type, false;
    // Names are unique across main assets and sub-assets alike, since mByName maps a name to one
    // index.
    if (!names.insert(rec.name).second) return *why = "asset " + rec.name + " is listed twice", false;
    // Together with the rule that only a Texture has "sub", this limits nesting to one level.
    if (parent >= 0 && rec.type != "Sprite") return *why = "sub-asset " + rec.name + " must be a Sprite", false;
    if (r.contains("entry")) {
      if (!r["entry"].is_string()) return *why = "\"entry\" of " + rec.name + " must be a string", false;
      rec.entry = r["entry"].get<std::string>();
    } else if (known->needsEntry) {
      return *why = "asset " + rec.name + " needs an \"entry\"", false;
    }
    if (rec.type == "Sprite") {
      if (!CheckSpriteFields(r, why)) return *why = rec.name + ": " + *why, false;
      if (parent < 0 && !IsString(r, "texture")) return *why = "sprite " + rec.name + " needs a \"texture\"", false;
    }
    if (r.contains("meta") && !CheckMeta(rec.type, r["meta"], why)) return *why = rec.name + ": " + *why, false;
    if (r.contains("sub")) {
      if (rec.type != "Texture") return *why = "only a Texture has sub-assets (" + rec.name + ")", false;
      if (!r["sub"].is_array()) return *why = "\"sub\" of " + rec.name + " must be an array", false;
    }
    // May be null for a type the registry does not know; FindRecord then treats the record as able
    // to give any type.
    rec.typeInfo = TypeRegistry::Instance().Find(rec.type);
    rec.desc = r;
    rec.desc.erase("sub");
    mRecords.push_back(std::move(rec));
    return true;
  };
  for (const auto& r : j["assets"]) {
    if (!add(r, -1)) return false;
    // An index and not a reference, because adding sub-assets can reallocate mRecords.
    const int main = static_cast<int>(mRecords.size()) - 1;
    if (r.contains("sub")) {
      for (const auto& s : r["sub"]) {
        if (!add(s, main)) return false;
        mRecords[main].subs.push_back(static_cast<int>(mRecords.size()) - 1);
      }
    }
  }
  IndexNames();
  // This waits until all names are indexed, so a sprite may be listed before its texture. The name
  // must match exactly here, and Create relies on that.
  for (const Record& r : mRecords) {
    if (r.type != "Sprite" || r.parent >= 0) continue;
    int t = FindRecord(r.desc["texture"].get<std::string>());
    if (t < 0 || mRecords[t].type != "Texture")
      return *why = "sprite " + r.name + " names no Texture of this bundle", false;
  }
  mObjects.resize(mRecords.size());
  return true;
}

AssetBundle::~AssetBundle() { Unload(true); }

// Can be called again, also by the destructor: the list pointer, the archive and mObjects are all
// cleared, so a second call finds nothing to do. That also means Unload(true) after Unload(false)
// does not destroy objects already handed to the kept list.
void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  LoadedBundles* lists = std::exchange(mLists, nullptr);
  if (lists) lists->open.erase(std::remove(lists->open.begin(), lists->open.end(), this), lists->open.end());
  if (mZip) zip_discard(mZip);
  mZip = nullptr;
  // The reloader points at this bundle and one of its records, and a kept texture can outlive
  // both, so the link has to be cut.
  for (auto& o : mObjects)
    if (auto* t = dynamic_cast<Texture*>(o.get())) t->SetReloader(nullptr);
  // Without lists there is nowhere to keep the objects, so they are destroyed whatever the
  // argument says.
  if (unloadAllLoadedObjects || !lists) {
    // Sprites and prefabs before the textures they point at, so that
    // nothing sees a half-torn bundle.
    for (auto it = mObjects.rbegin(); it != mObjects.rend(); ++it) it->reset();
  } else {
    // Moved in index order, so a texture goes in ahead of its sub-sprites, which the backward
    // sweep in UnloadUnusedAssets builds on.
    for (auto& o : mObjects)
      if (o) lists->kept.push_back(std::move(o));
  }
  mObjects.clear();
}

int AssetBundle::FindRecord(const std::string& name) const {
  auto it = mByName.find(name);
  return it == mByName.end() ? -1 : it->second;
}

// Fills the two lookup tables. "ui/Hero.PNG" is filed whole in mByName and as "hero.png" and
// "hero" in mByShortName. Indices are added in rising order, so each short-name list keeps the
// stored order that FindRecord goes by.
void AssetBundle::IndexNames() {
  mByName.clear();
  mByShortName.clear();
  for (size_t i = 0; i < mRecords.size(); ++i) {
    const std::string& n = mRecords[i].name;
    const int index = static_cast<int>(i);
    mByName.emplace(n, index);
    // "bg" and "bg.png" both name the record "ui/main/bg.png".
    const size_t slash = n.rfind('/');
    const std::string file = text::ToLower(slash == std::string::npos ? n : n.substr(slash + 1));
    mByShortName[file].push_back(index);
    const size_t dot = file.rfind('.');
    if (dot != std::string::npos && dot > 0) mByShortName[file.substr(0, dot)].push_back(index);
  }
}

// Takes an exact name whatever its type, and otherwise a bare file name: "main/bg" does not find
// "ui/main/bg.png". Suppose "hero" stands for Texture 0 and TextAsset 4. Asked for a TextAsset,
// the first pass notes 0 as fallback and returns 4; asked for an AudioClip, the search ends with
// 0, and LoadAsset then reports the mismatch.
int AssetBundle::FindRecord(const std::string& name, const TypeInfo* type) const {
  const int exact = FindRecord(name);
  if (exact >= 0) return exact;
  // Else by file name, case-insensitively: main assets that can give `type`
  // first, then sub-assets, then any main asset (so the type error is clear).
  auto canGive = [type](const Record& r) {
    if (!type || !r.typeInfo) return true;
    // A texture with sub-assets also counts for Sprite, because LoadAsset goes on to search the
    // sub-assets.
    return r.typeInfo->IsA(type) || (!r.subs.empty() && type->name == "Sprite");
  };
  auto it = mByShortName.find(text::ToLower(name));
  if (it == mByShortName.end()) return -1;
  int fallback = -1;
  for (int pass = 0; pass < 2; ++pass)
    for (int i : it->second) {  // in stored order
      const Record& r = mRecords[static_cast<size_t>(i)];
      if ((r.parent >= 0) != (pass == 1)) continue;
      if (canGive(r)) return i;
      if (fallback < 0) fallback = i;
    }
  return fallback;
}

// Asks only the index, so true does not promise that the payload can be read.
bool AssetBundle::Contains(const std::string& name) const { return FindRecord(name, nullptr) >= 0; }

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> out;
  for (const Record& r : mRecords)
    if (r.parent < 0) out.push_back(r.name);
  return out;
}

bool AssetBundle::ReadEntry(const Record& r, std::vector<uint8_t>& out) {
  zip_int64_t at = zip_name_locate(mZip, r.entry.c_str(), 0);
  if (at < 0) {
    Console::Error("Bundle " + name() + ": asset " + r.name + " has no entry " + r.entry);
    return false;
  }
  zip_stat_t st;
  zip_stat_init(&st);
  // Fields of the stat count only when their bit is set in valid. The size is checked before
  // resize allocates that much.
  if (zip_stat_index(mZip, static_cast<zip_uint64_t>(at), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
      st.size > MAX_ENTRY_SIZE) {
    Console::Error("Bundle " + name() + ": cannot read entry " + r.entry);
    return false;
  }
  // Stored media are read as they lie, without the archive's CRC pass: the
  // bundle file as a whole was checked against its digest when it arrived,
  // and images and audio carry their own checks.
  const bool stored = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE &&
                      !((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE);
  // ZIP_FL_COMPRESSED asks for the bytes as they lie in the archive, which for a stored entry are
  // the content itself.
  zip_file_t* f = zip_fopen_index(mZip, static_cast<zip_uint64_t>(at), stored ? ZIP_FL_COMPRESSED : 0);
  if (!f) {
    Console::Error("Bundle " + name() + ": cannot read entry " + r.entry + ": " + zip_strerror(mZip));
    return false;
  }
  out.resize(static_cast<size_t>(st.size));
  zip_uint64_t got = 0;
  // zip_fread may give fewer bytes than asked for, so the loop goes on until the size is reached;
  // 0 or less means an early end or an error.
  while (got < st.size) {
    zip_int64_t n = zip_fread(f, out.data() + got, st.size - got);
    if (n <= 0) break;
    got += static_cast<zip_uint64_t>(n);
  }
  // A short read or a CRC mismatch shows as a failed read.
  const bool closed = zip_fclose(f) == 0;
  const bool ok = got == st.size && closed;
  if (!ok) Console::Error("Bundle " + name() + ": entry " + r.entry + " is damaged");
  return ok;
}

// Builds the object for one record, or returns null after a failure. It does not store the result;
// Load does that on success only, so a failed asset is tried again on the next request.
std::unique_ptr<Object> AssetBundle::Create(const Record& r) {
  static const json NO_META = json::object();
  const json& meta = r.desc.contains("meta") ? r.desc["meta"] : NO_META;
  std::vector<uint8_t> bytes;
  if (!r.entry.empty() && !ReadEntry(r, bytes)) return nullptr;
  std::unique_ptr<Object> out;
  if (r.type == "Texture") {
    auto t = std::make_unique<Texture>();
    t->setName(r.name);
    if (!t->SetEncoded(std::move(bytes))) return nullptr;
    // Unload cuts this link before the bundle goes.
    t->SetReloader([this, &r] {
      // The record is captured by reference, so mRecords must not move or shrink while the link is
      // set. An unloaded bundle gives back no bytes.
      std::vector<uint8_t> again;
      if (isLoaded()) ReadEntry(r, again);
      return again;
    });
    out = std::move(t);
  } else if (r.type == "Sprite") {
    // Going through Load makes the sprites of one texture share the object in mObjects.
    auto* tex = dynamic_cast<Texture*>(Load(FindRecord(r.desc["texture"].get<std::string>())));
    if (!tex) return nullptr;
    out = MakeSprite(tex, r.desc);
  } else if (r.type == "TextAsset") {
    out = std::make_unique<TextAsset>(std::move(bytes));
  } else if (r.type == "Material") {
    // ParseIndex has checked the kinds of these values, so they are read without tests. A texture
    // name is looked up in the open bundles in load order, and the first that has it wins, even
    // ahead of this bundle.
    auto m = std::make_unique<Material>();
    if (meta.contains("shader")) m->shader = meta["shader"].get<std::string>();
    if (meta.contains("floats"))
      for (const auto& [k, v] : meta["floats"].items()) m->SetFloat(k, v.get<float>());
    // Textures live in this bundle or in one it depends on, loaded before it.
    if (meta.contains("textures"))
      for (const auto& [k, v] : meta["textures"].items())
        m->SetTexture(k, dynamic_cast<Texture*>(ResolveReference({{"asset", v}, {"type", "Texture"}})));
    out = std::move(m);
  } else if (r.type == "AudioClip") {
    out = std::make_unique<AudioClip>(std::move(bytes), meta.contains("length") ? meta["length"].get<float>() : 0.0f);
  } else if (r.type == "Font") {
    out = std::make_unique<Font>(std::move(bytes), meta.contains("family") ? meta["family"].get<std::string>() : r.name,
                                 meta.contains("size") ? meta["size"].get<int>() : 0);
  } else if (r.type == "Prefab" || r.type == "AssetBundleManifest") {
    json j = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    // A discarded parse is not an object either, so one test covers bad text and a wrong top
    // level.
    if (!j.is_object()) {
      Console::Error("Bundle " + name() + ": " + r.type + " " + r.name + " is not a JSON object");
      return nullptr;
    }
    if (r.type == "Prefab") {
      out = std::make_unique<Prefab>(std::move(j));
    } else {
      std::string why;
      out = AssetBundleManifest::FromJson(j, &why);
      if (!out) {
        Console::Error("Bundle " + name() + ": manifest " + r.name + " is malformed: " + why);
        return nullptr;
      }
    }
  }
  if (out) out->setName(r.name);
  return out;
}

Object* AssetBundle::Load(int index) {
  // Also catches the -1 of a failed FindRecord and, after Unload, any index, as mObjects is then
  // empty.
  if (index < 0 || static_cast<size_t>(index) >= mObjects.size()) return nullptr;
  if (mObjects[index]) return mObjects[index].get();
  const Record& r = mRecords[index];
  // Sub-assets come into being with their main asset.
  if (r.parent >= 0) {
    // Loading the parent fills this slot too; if that fails, it stays null.
    Load(r.parent);
    return mObjects[index].get();
  }
  // Create may come back to Load for a sprite's texture; mObjects keeps its size meanwhile, so the
  // slots stay put.
  std::unique_ptr<Object> obj = Create(r);
  if (!obj) return nullptr;
  if (!r.subs.empty()) {
    // The cast needs no check, since ParseIndex allows sub-assets on a Texture only.
    auto* tex = static_cast<Texture*>(obj.get());
    for (int s : r.subs) {
      mObjects[s] = MakeSprite(tex, mRecords[s].desc);
      mObjects[s]->setName(mRecords[s].name);
    }
  }
  mObjects[index] = std::move(obj);
  return mObjects[index].get();
}

Object* AssetBundle::LoadAsset(const std::string& assetName, const std::string& typeName) {
  if (typeName.empty()) return LoadAsset(assetName, static_cast<const TypeInfo*>(nullptr));
  const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
  if (!type) {
    Console::Error("Bundle " + name() + ": unknown asset type " + typeName);
    return nullptr;
  }
  return LoadAsset(assetName, type);
}

Object* AssetBundle::LoadAsset(const std::string& assetName, const TypeInfo* type) {
  if (!isLoaded()) {
    Console::Error("Bundle " + name() + " is unloaded; cannot load " + assetName);
    return nullptr;
  }
  const int index = FindRecord(assetName, type);
  if (index < 0) {
    Console::Error("Bundle " + name() + " has no asset " + assetName);
    return nullptr;
  }
  Object* obj = Load(index);
  if (!obj) return nullptr;
  auto fits = [type](const Object* o) { return !type || (o && o->GetTypeInfo() && o->GetTypeInfo()->IsA(type)); };
  if (fits(obj)) return obj;
  // Asking for "hero" as a Sprite can find the Texture, which does not fit, so its first
  // sub-sprite is returned.
  for (int s : mRecords[index].subs)
    if (fits(mObjects[s].get())) return mObjects[s].get();
  Console::Error("Bundle " + name() + ": asset " + assetName + " is a " + mRecords[index].type + ", not a " +
                 type->name);
  return nullptr;
}

std::vector<Object*> AssetBundle::LoadAssetWithSubAssets(const std::string& assetName) {
  std::vector<Object*> out;
  Object* main = LoadAsset(assetName, static_cast<const TypeInfo*>(nullptr));
  if (!main) return out;
  out.push_back(main);
  // The same lookup as in LoadAsset gives the same record, and Load has filled its sub-slots by
  // now. A sprite, or an asset without sub-assets, gives a list of one.
  for (int s : mRecords[FindRecord(assetName, nullptr)].subs) out.push_back(mObjects[s].get());
  return out;
}

const std::vector<AssetBundle*>& AssetBundle::AllLoaded() { return Loaded(); }

AssetBundle* AssetBundle::FindLoaded(const std::string& bundleName) {
  for (AssetBundle* b : Loaded())
    if (b->name() == bundleName) return b;
  return nullptr;
}

Object* AssetBundle::ResolveReference(const json& ref) {
  if (!ref.is_object() || !IsString(ref, "asset")) return nullptr;
  if (ref.contains("type") && !ref["type"].is_string()) return nullptr;
  const std::string asset = ref["asset"].get<std::string>();
  const std::string type = ref.contains("type") ? ref["type"].get<std::string>() : "";
  // The first bundle in load order that has the name decides: if its asset cannot give the type
  // the result is null, and later bundles are not tried.
  for (AssetBundle* b : Loaded())
    if (b->FindRecord(asset) >= 0) return b->LoadAsset(asset, type);  // templates name assets exactly
  Console::Warning("No loaded bundle has asset " + asset);
  return nullptr;
}

size_t AssetBundle::KeptAssetCount() {
  LoadedBundles* lists = LoadedBundles::OfEngine();
  return lists ? lists->kept.size() : 0;
}

bool AssetBundle::UnloadAsset(Object* asset) {
  if (!asset) return false;
  if (dynamic_cast<SceneObject*>(asset) || dynamic_cast<Component*>(asset)) {
    Console::Error("UnloadAsset: " + asset->name() + " is a scene object or a component, not an asset");
    return false;
  }
  // A texture keeps its object, so its sprites stay valid; only the pixels go.
  if (auto* t = dynamic_cast<Texture*>(asset)) return t->ReleasePixels();
  for (AssetBundle* b : Loaded())
    for (size_t i = 0; i < b->mObjects.size(); ++i) {
      if (b->mObjects[i].get() != asset) continue;
      // A sprite is part of its texture; it goes when the texture goes.
      if (b->mRecords[i].parent >= 0) return false;
      b->mObjects[i].reset();  // the next load makes it anew
      return true;
    }
  // An asset of no open bundle may be one that Unload(false) left behind.
  LoadedBundles* lists = LoadedBundles::OfEngine();
  if (!lists) return false;
  auto& kept = lists->kept;
  for (auto it = kept.begin(); it != kept.end(); ++it)
    if (it->get() == asset) {
      kept.erase(it);
      return true;
    }
  return false;
}

// Marks and sweeps the kept list; assets of open bundles are not destroyed. Marking starts from
// scene objects and components and follows references: a component names a material, the material
// a texture, and both stay.
size_t AssetBundle::UnloadUnusedAssets() {
  LoadedBundles* lists = LoadedBundles::OfEngine();
  if (!lists || lists->kept.empty()) return 0;
  auto& kept = lists->kept;
  std::unordered_set<const Object*> keptSet;
  for (const auto& o : kept) keptSet.insert(o.get());

  // Mark what live scene objects reach, through their fields, and what
  // those assets reach in turn (a sprite its texture, a material its maps).
  std::unordered_set<const Object*> used;
  std::vector<const Object*> work;
  const SerializeContext byId;
  // Walks a serialized value and marks kept assets whose instance id turns up at any depth; it is
  // a std::function because it calls itself. An unrelated integer called "id" can at most keep an
  // asset longer.
  std::function<void(const json&)> collect = [&](const json& j) {
    if (j.is_object()) {
      if (j.contains("id") && j["id"].is_number_integer()) {
        const Object* o = Object::FindByInstanceID(j["id"].get<int>());
        // The insert succeeds once per asset, so each is queued a single time and cycles of
        // references end.
        if (o && keptSet.count(o) && used.insert(o).second) work.push_back(o);
      }
      for (const auto& [k, v] : j.items()) collect(v);
    } else if (j.is_array()) {
      for (const auto& v : j) collect(v);
    }
  };
  auto visitFields = [&](const Object* o) {
    if (const TypeInfo* type = o->GetTypeInfo())
      for (const FieldInfo* f : type->AllFields()) collect(f->read(*o, byId));
    if (const auto* m = dynamic_cast<const Material*>(o))
      for (const auto& [key, tex] : m->textures())
        if (tex && keptSet.count(tex.get()) && used.insert(tex.get()).second) work.push_back(tex.get());
  };
  Object::ForEachLive([&](const Object* o) {
    // A component counts through the object that holds it. Objects in the Template space are not
    // roots, so an asset that only a template names can go.
    const SceneObject* so = dynamic_cast<const SceneObject*>(o);
    if (const auto* c = dynamic_cast<const Component*>(o)) so = c->gameObject();
    if (so && so->space() != ObjectSpace::Template) visitFields(o);
  });
  while (!work.empty()) {
    const Object* o = work.back();
    work.pop_back();
    visitFields(o);
  }
  // A texture in use keeps its sprites.
  for (const auto& o : kept)
    if (const auto* sprite = dynamic_cast<const Sprite*>(o.get()); sprite && used.count(sprite->texture.get()))
      used.insert(sprite);

  // Later entries may point at earlier ones (a sprite at its texture).
  size_t freed = 0;
  // Going backwards, an erase shifts only entries that were already visited.
  for (size_t i = kept.size(); i-- > 0;)
    if (!used.count(kept[i].get())) {
      kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
      ++freed;
    }
  return freed;
}

void AssetBundle::DestroyKeptAssets() {
  if (LoadedBundles* lists = LoadedBundles::OfEngine()) lists->DestroyKept();
}

}  // namespace skiff
