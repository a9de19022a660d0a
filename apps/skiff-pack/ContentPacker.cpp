/*
 * Builds the game's output folders from a content folder: bundles, data files, their manifests and
 * the settings. Run drives the stages in a fixed order, since each fills members that later ones
 * read: settings give the server folders, rules and the ship list decide placement, and imported
 * assets and scripts gather in mAssets. AssignBundles then keeps pointers into mAssets, so nothing
 * may be added to it from there on. Problems go through Fail, which prints them and counts them in
 * mErrors, so a stage can go on and report several before the run stops.
 */
#include "apps/skiff-pack/ContentPacker.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <pugixml.hpp>

#include "apps/skiff-pack/ProgressBar.h"
#include "engine/assets/ArchiveWriter.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "engine/lua/LuaBuiltinScripts.h"
#include "shell/assets/AssetManager.h"
#include "shell/core/AppConst.h"
#include "shell/screen/LangManager.h"
#include "shell/update/ManifestName.h"
#include "shell/util/Util.h"

namespace skiff::pack {
namespace {
namespace fs = std::filesystem;
using files::ReadAll;
using files::ResolveInside;
using files::WriteAtomic;
using nlohmann::json;

// Bundles the packer makes itself; content rules may not produce them.
constexpr const char* INDEX = "index.ab";
constexpr const char* ASSET_CONFIG = "assetconfig.ab";
constexpr const char* LUA_CONFIG = "luaconfig.ab";
// Each script is packed once under each of these, so loops over this array produce two copies.
constexpr const char* SCRIPT_PREFIXES[] = {"Lua32", "Lua64"};

// Manifest lines split at "|" and at line feeds, so names may hold neither.
bool IsManifestSafe(const std::string& name) { return name.find_first_of("|\r\n") == std::string::npos; }

// Why the client would refuse a file of this name (it names a bundle or a
// data file on the server and in the cache), or empty.
std::string NameProblem(const std::string& name) {
  // An empty result means the name is accepted. Otherwise the text continues a sentence that
  // starts with the file.
  const std::string why = shell::ManifestName::Problem(name);
  return why.empty() ? why : "its name " + why;
}

// Writes a line "name|MD5|size" for each file, in name order because the map is sorted. No files
// also give an empty text, so callers must test `why`, not the result, to detect a failure.
std::string Manifest(const std::map<std::string, fs::path>& files, std::string* why) {
  std::string text;
  for (const auto& [name, file] : files) {
    try {
      // Both the hash and the size are read from the file on disk, so it must be completely
      // written before this runs.
      text += name + "|" + shell::Util::MD5File(file.string()) + "|" + std::to_string(fs::file_size(file)) + "\n";
    } catch (const std::exception& e) {
      *why = e.what();
      return {};
    }
  }
  return text;
}

}  // namespace

// Messages show a path relative to the content folder where possible, and the path as given for
// files outside it, such as those in the output folder.
std::string ContentPacker::Shown(const fs::path& file) const {
  std::error_code ec;
  const fs::path rel = fs::relative(file, mOptions.content, ec);
  return (ec || rel.empty() || rel.string().starts_with("..")) ? file.string() : rel.string();
}

bool ContentPacker::Fail(const fs::path& file, const std::string& why) { return Fail(Shown(file) + ": " + why); }

// Returns false in every case, so callers can write "return Fail(...)" to stop or "ok = Fail(...)"
// to note the problem and go on.
bool ContentPacker::Fail(const std::string& message) {
  std::fprintf(stderr, "skiff-pack: %s\n", message.c_str());
  ++mErrors;
  return false;
}

int ContentPacker::Run() {
  if (!fs::is_directory(mOptions.content)) {
    std::fprintf(stderr, "skiff-pack: %s: not a content folder\n", mOptions.content.string().c_str());
    return 1;
  }
  // Each stage reports every problem it finds; later stages need earlier ones.
  if (!CheckOutput() || !ReadSettings() || !ReadRules() || !ReadShipList()) return 1;
  // The results of these two calls are dropped on purpose: scripts are read even if assets failed,
  // so one run reports the problems of both. The error count then decides.
  ImportAssets();
  ReadScripts();
  if (mErrors) return 1;
  if (!AssignBundles() || !WriteBundles() || !WriteData() || !WriteSettings()) return 1;
  if (!mOptions.quiet) {
    // Scripts sit in mAssets twice, so their copies are taken off the total: 10 assets and 3
    // scripts make 16 entries, and 16 - 6 = 10.
    const size_t copies = std::size(SCRIPT_PREFIXES) * mScriptCount;
    std::fprintf(stderr,
                 "skiff-pack: %zu bundles (%zu shipped, %zu in ab.zip) from %zu assets and %zu scripts into %s\n",
                 mBundles.size() + 3, mShippedCount, mZippedCount, mAssets.size() - copies, mScriptCount,
                 mOptions.out.string().c_str());
  }
  return 0;
}

// Nothing is deleted until the folder has been found to hold only the two names a former build
// leaves. A mistyped output path with other files in it is therefore refused untouched.
bool ContentPacker::CheckOutput() {
  // OUT is rebuilt from scratch, so it may hold nothing but a former build.
  std::error_code ec;
  if (fs::exists(mOptions.out, ec) && !fs::is_directory(mOptions.out, ec))
    return Fail(mOptions.out, "exists and is not a folder");
  if (fs::is_directory(mOptions.out, ec))
    for (const auto& e : fs::directory_iterator(mOptions.out, ec)) {
      const std::string name = e.path().filename().string();
      if (name != "StreamingAssets" && name != "server")
        return Fail(mOptions.out, "holds " + name + "; give an empty folder or a former skiff-pack output");
    }
  // Removing a folder that does not exist is no error, so a first build passes here.
  fs::remove_all(mOptions.out / "StreamingAssets", ec);
  if (!ec) {
    // The server folder may be served already: empty it, keep the folder.
    for (const auto& e : fs::directory_iterator(mOptions.out / "server", ec)) fs::remove_all(e.path(), ec);
    // On a first build there is no server folder to list, which sets the error code. It is cleared
    // so that the creation below is judged by its own result.
    ec.clear();
  }
  fs::create_directories(mOptions.out / "server", ec);
  if (ec) return Fail(mOptions.out, "cannot be prepared: " + ec.message());
  return true;
}

// Puts the server address in place of the placeholder. With no address given, the text is returned
// with its placeholders still in it.
std::string ContentPacker::Substituted(const std::string& text) const {
  if (mOptions.server.empty()) return text;
  std::string out = text;
  const std::string key = SERVER_PLACEHOLDER;
  // The search resumes behind the inserted address, so an address that itself contains the
  // placeholder cannot make the loop run forever.
  for (size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + mOptions.server.size()))
    out.replace(at, key.size(), mOptions.server);
  return out;
}

// Finds the folder below the server root that an address points to. The placeholder followed by
// "/game/res/" gives "game/res". An address on another host, or a folder that would leave the
// server root, gives the fallback.
std::string ContentPacker::ServerFolderOf(const std::string& address, const std::string& fallback) const {
  if (!address.starts_with(SERVER_PLACEHOLDER)) return fallback;
  std::string rest = address.substr(std::strlen(SERVER_PLACEHOLDER));
  while (!rest.empty() && rest.front() == '/') rest.erase(rest.begin());
  while (!rest.empty() && rest.back() == '/') rest.pop_back();
  // Only plain relative folders; anything else would leave the server folder.
  if (!ResolveInside(mOptions.out / "server", rest)) return fallback;
  return rest;
}

bool ContentPacker::ReadSettings() {
  const fs::path setting = mOptions.content / "Setting.xml";
  const fs::path config = mOptions.content / "config.txt";
  auto settingText = ReadAll(setting);
  auto configText = ReadAll(config);
  // Both files are tried before returning, so that one run reports both when both are missing.
  if (!settingText) Fail(setting, std::string("cannot be read: ") + std::strerror(errno));
  if (!configText) Fail(config, std::string("cannot be read: ") + std::strerror(errno));
  if (!settingText || !configText) return false;
  mSettingText = *settingText;
  mConfigText = *configText;

  pugi::xml_document doc;
  // The child lookup on the next line is harmless after a failed parse: pugixml returns an empty
  // node, and the parse result is tested before it.
  const pugi::xml_parse_result parsed = doc.load_string(mSettingText.c_str());
  const pugi::xml_node node = doc.child("setting");
  if (!parsed) return Fail(setting, std::string("is not XML: ") + parsed.description());
  if (!node) return Fail(setting, "has no <setting> element");
  mVersion = node.attribute("version").as_string();
  // The version becomes a folder name when the settings are written, so it must not lead out of
  // its parent.
  if (mVersion.empty() || !ResolveInside(mOptions.out, mVersion))
    return Fail(setting, "needs a \"version\" attribute that is a plain folder name");
  mConfigFolder = ServerFolderOf(node.attribute("server").as_string(), "cfg");

  std::string asset, data;
  // Lines have the form KEY#value, split at the first '#', so the value may contain further ones.
  // The first non-empty ASSET and DATA lines win, and other keys are passed over here but stay in
  // the text that is written out.
  for (const std::string& line : text::SplitLines(mConfigText)) {
    const size_t hash = line.find('#');
    if (hash == std::string::npos) continue;
    const std::string key = line.substr(0, hash), value = line.substr(hash + 1);
    if (key == "ASSET" && asset.empty()) asset = value;
    if (key == "DATA" && data.empty()) data = value;
  }
  mResFolder = ServerFolderOf(asset, "res");
  // The fallback is built from mResFolder, so that must be set first. With neither line present
  // the folders are "res" and "res/data".
  mDataFolder = ServerFolderOf(data, mResFolder + "/data");
  return true;
}

bool ContentPacker::ReadRules() {
  const fs::path file = mOptions.content / "rules.txt";
  auto rules = ReadAll(file);
  if (!rules) return Fail(file, std::string("cannot be read: ") + std::strerror(errno));
  std::string why;
  // The parser is given the file's shown name for its messages, so the form of Fail without a file
  // is used.
  if (!shell::PackingRules::Parse(*rules, Shown(file), mRules, &why)) return Fail(why);
  std::vector<std::string> lines = text::SplitLines(*rules);
  // Scripts are looked up under Lua32/ and Lua64/: give them a bundle each
  // unless the rules place them already.
  for (const char* prefix : SCRIPT_PREFIXES) {
    // A rule for the prefix itself or for a folder below it counts as placement, so "Lua32/ui" is
    // enough to leave out the default for Lua32.
    const bool covered = std::any_of(mRules.begin(), mRules.end(), [&](const auto& r) {
      return r.first == prefix || r.first.starts_with(std::string(prefix) + "/");
    });
    if (!covered) {
      // The rule is added to both the parsed map and the text lines. The packer assigns by the
      // map, while the text is shipped in the asset configuration, and the two must agree.
      mRules[prefix] = 1;
      lines.push_back(std::string(prefix) + "|1");
    }
  }
  mRulesText.clear();
  for (size_t i = 0; i < lines.size(); ++i) mRulesText += (i ? "\n" : "") + lines[i];
  return true;
}

// Reads the patterns that choose which bundles go into the app. Entries keep their order in the
// file, because the first match decides.
bool ContentPacker::ReadShipList() {
  const fs::path file = mOptions.content / "ship.txt";
  if (!fs::exists(file)) return true;  // everything lives on the server only
  auto list = ReadAll(file);
  if (!list) return Fail(file, std::string("cannot be read: ") + std::strerror(errno));
  const std::vector<std::string> lines = text::SplitLines(*list);
  bool ok = true;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() || line[0] == '#') continue;
    const size_t bar = line.find('|');
    // A line without a bar leaves this empty and is refused below, as is one with nothing before
    // its bar. Checking goes on so that every bad line is reported.
    const std::string where = bar == std::string::npos ? "" : line.substr(bar + 1);
    if (bar == 0 || (where != "app" && where != "zip"))
      ok = Fail(file, "line " + std::to_string(i + 1) +
                          ": expected \"<bundle name or pattern>|app\" or \"...|zip\": " + line);
    else
      mShipList.emplace_back(line.substr(0, bar), where);
  }
  return ok;
}

// Returns "app", "zip" or, if no pattern matches, an empty string for a bundle that stays on the
// server only. The first match wins, so an exception must stand above a broader pattern. No flags
// are passed to fnmatch, so "*" matches across slashes too: "ui*" covers "ui/main.ab".
std::string ContentPacker::ShippedWhere(const std::string& bundle) const {
  for (const auto& [pattern, where] : mShipList)
    if (fnmatch(pattern.c_str(), bundle.c_str(), 0) == 0) return where;
  return {};
}

// A missing folder gives an empty list, which makes "assets", "lua" and "data" optional in the
// content.
std::vector<fs::path> ContentPacker::FilesUnder(const std::string& folder) const {
  std::vector<fs::path> files;
  std::error_code ec;
  const fs::path root = mOptions.content / folder;
  if (!fs::is_directory(root, ec)) return files;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  std::sort(files.begin(), files.end());  // a fixed order, whatever the file system lists
  return files;
}

bool ContentPacker::ImportAssets() {
  std::vector<fs::path> files = FilesUnder("assets");
  // Metadata files are read along with their assets and tilesets along with their maps, so neither
  // is packed on its own.
  std::erase_if(files, [](const fs::path& f) {
    return f.extension() == AssetImporter::META_SUFFIX || AssetImporter::IsTileset(f);
  });
  ProgressBar bar("importing", files.size(), mOptions.quiet);
  for (const fs::path& file : files) {
    // The path below "assets" with forward slashes is the asset's name, by which rules and
    // references find it.
    const std::string path = fs::relative(file, mOptions.content / "assets").generic_string();
    bar.Step(path);
    // A bad file is reported and skipped, so the rest are still checked. The error count makes the
    // stage fail in the end.
    if (!IsManifestSafe(path)) {
      Fail(file, "its name holds '|' or a line break");
      continue;
    }
    if (const std::string why = NameProblem(path); !why.empty()) {
      Fail(file, why);
      continue;
    }
    ImportedAsset asset;
    std::string why;
    std::vector<std::string> warnings;
    if (!AssetImporter::Import(file, path, asset, &why, &warnings)) {
      bar.Finish();
      Fail(file, why);
      continue;
    }
    for (const std::string& w : warnings)
      std::fprintf(stderr, "skiff-pack: warning: %s: %s\n", Shown(file).c_str(), w.c_str());
    mAssets.push_back(std::move(asset));
  }
  bar.Finish();
  // Tile sprites are added only after the loop, since a level can be imported before its tileset
  // image: "maps/a.tmj" sorts ahead of "tiles/a.png".
  return AddTileSprites() && mErrors == 0;
}

bool ContentPacker::AddTileSprites() {
  // The tiles of levels are sprites of their tileset images, added to those
  // textures once, in the order the levels are packed.
  std::map<std::string, ImportedAsset*> textures;
  // These pointers stay valid because mAssets does not grow in this function.
  for (ImportedAsset& a : mAssets)
    if (a.record.value("type", "") == "Texture") textures[a.path] = &a;
  bool ok = true;
  for (const ImportedAsset& level : mAssets)
    for (const auto& [path, sprite] : level.spritesOnTextures) {
      auto it = textures.find(path);
      if (it == textures.end()) {
        ok = Fail(level.source, "its tileset image " + path + " is no image of this content");
        continue;
      }
      ImportedAsset& tex = *it->second;
      json record = sprite;
      // The level supplies a bare sprite name; the texture's path goes in front, as for sprites
      // from metadata.
      record["name"] = tex.path + "/" + sprite["name"].get<std::string>();
      json& subs = tex.record["sub"];
      // Levels that share a tileset ask for the same sprites. An identical record is taken as
      // already done, while one that differs under the same name is an error, since a reference
      // could mean only one of them.
      auto same = std::find_if(subs.begin(), subs.end(), [&](const json& s) { return s["name"] == record["name"]; });
      if (same != subs.end()) {
        if (*same != record)
          ok = Fail(level.source, "its tile sprite " + record["name"].get<std::string>() +
                                      " is already a different sprite of " + tex.path);
        continue;
      }
      // Without this name AssignBundles could not resolve the level's reference to the sprite and
      // would report it as missing.
      tex.names.push_back(record["name"].get<std::string>());
      subs.push_back(std::move(record));
    }
  return ok;
}

bool ContentPacker::ReadScripts() {
  bool ok = true;
  // The script host's own scripts ship with every game, unless the content
  // brings its own file of the same name.
  for (const auto& [name, text] : BuiltinScripts()) {
    // The skipped script is picked up by the loop below from the content's folder, so it is added
    // once.
    if (fs::exists(mOptions.content / "lua" / name)) continue;
    AddScript(name, text, fs::path("<built-in>") / name);
  }
  for (const fs::path& file : FilesUnder("lua")) {
    const std::string rel = fs::relative(file, mOptions.content / "lua").generic_string();
    if (file.extension() != ".lua") {
      ok = Fail(file, "is not a Lua script (.lua)");
      continue;
    }
    if (const std::string why = NameProblem(rel); !why.empty()) {
      ok = Fail(file, why);
      continue;
    }
    auto text = ReadAll(file);
    if (!text) {
      ok = Fail(file, std::string("cannot be read: ") + std::strerror(errno));
      continue;
    }
    // The file's full path is kept as the source for messages, while the path below "lua" becomes
    // the script's name.
    AddScript(rel, *text, file);
  }
  return ok;
}

// Adds a script once per prefix. "ui/main.lua" gets the paths "Lua32/ui/main.lua" and
// "Lua64/ui/main.lua", which choose the bundles, while both records carry the name
// "ui/main.lua.bytes". The name list stays empty, so other assets cannot refer to a script.
void ContentPacker::AddScript(const std::string& relative, const std::string& text, const fs::path& source) {
  ++mScriptCount;
  // Stored as "<module path>.lua.bytes", the name the script loader asks for.
  for (const char* prefix : SCRIPT_PREFIXES) {
    ImportedAsset a;
    a.source = source;
    a.path = std::string(prefix) + "/" + relative;
    a.record = {{"name", relative + ".bytes"}, {"type", "TextAsset"}};
    a.hasPayload = true;
    a.payload = text;
    mAssets.push_back(std::move(a));
  }
}

// Works in two passes. The first places every asset and notes which bundle holds each name; the
// second turns references into bundle dependencies. They cannot be merged, because an asset may
// refer to one that is placed later.
bool ContentPacker::AssignBundles() {
  bool ok = true;
  for (const ImportedAsset& a : mAssets) {
    const std::string bundle = shell::PackingRules::BundleName(mRules, a.path);
    const fs::path& file = a.source;
    if (bundle.empty()) {
      ok = Fail(file, "no line of rules.txt packs " + a.path + " (add its top folder, e.g. \"" +
                          a.path.substr(0, a.path.find('/')) + "|1\")");
      continue;
    }
    // An asset here would end up in a bundle with the same file name as one the packer writes
    // itself.
    if (bundle == INDEX || bundle == ASSET_CONFIG || bundle == LUA_CONFIG) {
      ok = Fail(file, "would be packed into " + bundle + ", a name skiff-pack keeps for itself");
      continue;
    }
    // The bundle holds a pointer, not a copy, so mAssets must stay unchanged until the bundles are
    // written.
    mBundles[bundle].assets.push_back(&a);
    for (const std::string& n : a.names) mBundleOfName.emplace(n, bundle);
  }
  // With assets left unplaced, the next pass would also report references to them as missing.
  if (!ok) return false;
  for (auto& [name, b] : mBundles)
    for (const ImportedAsset* a : b.assets)
      for (const std::string& ref : a->references) {
        auto it = mBundleOfName.find(ref);
        if (it == mBundleOfName.end()) {
          ok = Fail(a->source, "refers to " + ref + ", which is no asset of this content");
          continue;
        }
        // A bundle does not depend on itself. If a prefab in "ui.ab" uses a texture in "tex.ab",
        // then "ui.ab" gets "tex.ab" as a dependency; a texture in its own bundle adds nothing.
        if (it->second != name) b.dependencies.insert(it->second);
      }
  return ok;
}

// Prepares a writer for each bundle, writes and reloads the files, copies or zips those to be
// shipped, and writes the two version lists last. The server folder receives all bundles,
// including those that also ship with the app.
bool ContentPacker::WriteBundles() {
  const fs::path platform = mOptions.out / "server" / mResFolder / mOptions.platform;
  const fs::path shipped = mOptions.out / "StreamingAssets" / "ab";
  std::error_code ec;
  fs::create_directories(platform, ec);
  fs::create_directories(shipped, ec);
  if (ec) return Fail(platform, "cannot be created: " + ec.message());

  // The three bundles of the packer's own, then the content's.
  std::vector<BundleWriter> writers;
  json manifest = {{"bundles", json::array()}};
  std::string luaConfig;
  for (const auto& [name, b] : mBundles) {
    manifest["bundles"].push_back({{"name", name}, {"dependencies", b.dependencies}});
    // Script bundle names go one to a line, with no line feed after the last.
    if (name.starts_with("lua32") || name.starts_with("lua64")) luaConfig += (luaConfig.empty() ? "" : "\n") + name;
  }
  // Each writer is filled in the same statement that creates it. A later emplace_back may move the
  // vector's elements, so a reference to one must not be kept across it.
  writers.emplace_back(INDEX).AddAsset({{"name", "AssetBundleManifest"}, {"type", "AssetBundleManifest"}},
                                       "AssetBundleManifest.json", manifest.dump(1));
  writers.emplace_back(ASSET_CONFIG)
      .AddAsset({{"name", "AssetConfig"}, {"type", "TextAsset"}}, "AssetConfig.txt", mRulesText);
  writers.emplace_back(LUA_CONFIG).AddAsset({{"name", "LuaConfig"}, {"type", "TextAsset"}}, "LuaConfig.txt", luaConfig);
  // Assets without a payload, such as materials, add only their record.
  auto addAssets = [](BundleWriter& w, const Bundle& b) {
    for (const ImportedAsset* a : b.assets) {
      if (a->hasPayload)
        w.AddAsset(a->record, a->record["name"].get<std::string>(), a->payload);
      else
        w.AddAsset(a->record);
    }
  };
  for (const auto& [name, b] : mBundles) {
    addAssets(writers.emplace_back(name), b);
    // With localisation on the game reads the font bundle under the name of
    // its language's font group: each group gets the content's fonts. The
    // manifest keeps the one name the other bundles depend on.
    if (name == shell::AppConst::FontName)
      for (const std::string& group : shell::LangManager::FontGroups())
        addAssets(writers.emplace_back(shell::AssetManager::FontBundleName(group)), b);
  }

  ProgressBar bar("bundling", writers.size(), mOptions.quiet);
  // The first map lists what the server offers, the second only what lies unpacked in the app.
  // Bundles in the zip appear in the first alone.
  std::map<std::string, fs::path> all, app;
  ArchiveWriter package;
  for (BundleWriter& w : writers) {
    const std::string name = w.name();
    bar.Step(name);
    const fs::path file = platform / name;
    std::string why;
    if (!w.Write(file, &why)) {
      bar.Finish();
      return Fail(file, why);
    }
    // Read it back as the game will, so a bad record fails here, not there.
    if (!AssetBundle::LoadFromFile(file, &why)) {
      bar.Finish();
      return Fail(file, "does not load: " + why);
    }
    all[name] = file;
    // The packer's own bundles pass through here as well, so they ship only if a line of the ship
    // list matches them.
    const std::string where = ShippedWhere(name);
    if (where == "app") {
      fs::copy_file(file, shipped / name, fs::copy_options::overwrite_existing, ec);
      if (ec) return Fail(shipped / name, "cannot be written: " + ec.message());
      app[name] = shipped / name;
      ++mShippedCount;
    } else if (where == "zip") {
      auto bytes = ReadAll(file);
      if (!bytes) return Fail(file, "cannot be read back");
      package.Add(name, std::move(*bytes), true);
      ++mZippedCount;
    }
  }
  bar.Finish();

  std::string why;
  // The lists are made after the loop, when every file they hash is complete.
  const std::string allText = Manifest(all, &why);
  if (!why.empty()) return Fail(platform, why);
  // With nothing shipped as "app" this text is empty, and an empty version file is still written.
  const std::string appText = Manifest(app, &why);
  if (!why.empty()) return Fail(shipped, why);
  if (!WriteAtomic(platform / "version.txt", allText, &why)) return Fail(platform / "version.txt", why);
  if (!WriteAtomic(shipped / "version.txt", appText, &why)) return Fail(shipped / "version.txt", why);
  const fs::path zip = mOptions.out / "StreamingAssets" / "ab.zip";
  // No archive is written when no bundle was marked for it.
  if (package.size() && !package.Write(zip, &why)) return Fail(zip, why);
  return true;
}

bool ContentPacker::WriteData() {
  const fs::path target = mOptions.out / "server" / mDataFolder;
  std::error_code ec;
  fs::create_directories(target, ec);
  if (ec) return Fail(target, "cannot be created: " + ec.message());
  std::map<std::string, fs::path> files;
  bool ok = true;
  for (const fs::path& file : FilesUnder("data")) {
    const std::string rel = fs::relative(file, mOptions.content / "data").generic_string();
    auto bytes = ReadAll(file);
    if (!bytes) {
      ok = Fail(file, std::string("cannot be read: ") + std::strerror(errno));
      continue;
    }
    std::vector<std::string> names;
    // The test is on the start of the path, so "database/item.lua" and "database.lua" both count.
    // Other files keep their relative path as their name.
    if (rel.starts_with("database") && file.extension() == ".lua") {
      // Data scripts are read from the cache as lua32_database_item.lua.bytes.
      std::string flat = rel.substr(0, rel.size() - 4);
      // Slashes become underscores after the ".lua" ending is cut off: "database/item.lua" gives
      // "database_item". One file is then written under two names, one for each script prefix.
      std::replace(flat.begin(), flat.end(), '/', '_');
      for (const char* prefix : SCRIPT_PREFIXES)
        names.push_back(text::ToLower(std::string(prefix) + "_" + flat + ".lua.bytes"));
    } else {
      names.push_back(rel);
    }
    for (const std::string& name : names) {
      std::string why = NameProblem(name);
      if (!why.empty()) {
        ok = Fail(file, why);
        continue;
      }
      // "xversion.txt" is the list written at the end of this function, which would overwrite a
      // data file of that name.
      if (!IsManifestSafe(name) || name == "xversion.txt") {
        ok = Fail(file, "cannot be a data file under this name");
        continue;
      }
      if (!WriteAtomic(target / name, *bytes, &why)) {
        ok = Fail(target / name, why);
        continue;
      }
      // Only files that were written are entered, under the name the client asks for.
      files[name] = target / name;
    }
  }
  // The list is withheld if any file failed, so it does not describe an incomplete set.
  if (!ok) return false;
  std::string why;
  const std::string text = Manifest(files, &why);
  if (!why.empty()) return Fail(target, why);
  if (!WriteAtomic(target / "xversion.txt", text, &why)) return Fail(target / "xversion.txt", why);
  return true;
}

// Writes the two settings files with the server address filled in. Setting.xml ships with the app,
// and config.txt goes to the server under its version: with the fallback folder and version "1.2"
// that is "server/cfg/1.2/config.txt".
bool ContentPacker::WriteSettings() {
  std::string why;
  const fs::path setting = mOptions.out / "StreamingAssets" / "Setting.xml";
  const fs::path config = mOptions.out / "server" / mConfigFolder / mVersion / "config.txt";
  // The address is filled in only on output. ReadSettings needs the placeholder still in the text
  // to recognise addresses on this server.
  if (!WriteAtomic(setting, Substituted(mSettingText), &why)) return Fail(setting, why);
  if (!WriteAtomic(config, Substituted(mConfigText), &why)) return Fail(config, why);
  return true;
}

}  // namespace skiff::pack
