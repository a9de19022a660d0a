// skiff-pack run as a program on a small content folder; its output read
// back through the asset manager the game uses.
#include <sys/wait.h>
#include <utime.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <zip.h>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Font.h"
#include "engine/assets/Material.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Files.h"
#include "engine/render/RenderSystem.h"
#include "engine/tilemap/Tilemap.h"
#include "engine/tilemap/TilemapRenderer.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/Image.h"
#include "shell/assets/AssetManager.h"
#include "shell/core/AppConst.h"
#include "shell/screen/LangManager.h"
#include "shell/util/Util.h"
#include "shell/world/SceneController.h"
#include "tests/support/ShellFixture.h"

namespace skiff::shell {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The code stays -1 when the shell that ran the packer did not exit normally, so such a run
// matches neither the 0 nor the 1 the cases expect.
struct PackRun {
  int code = -1;
  std::string output;
};

// Runs the packer as a separate program and reads what it left on disk. What the helpers write
// lies under mDir.
class SkiffPackTest : public test::ShellTest {
 protected:
  // Runs the packer through the shell and waits for it to end. The two paths stand in single
  // quotes, so they may hold spaces; extra goes in unquoted, so that one string can carry several
  // options, such as --quiet and --server with its address.
  PackRun Pack(const fs::path& content, const fs::path& out, const std::string& extra = "") {
    // Each run overwrites this log, so its text is read into the result before returning. 2>&1
    // puts error messages and normal output into the same text.
    const fs::path log = mDir.path() / "pack.log";
    const std::string cmd = std::string(SKIFF_PACK_BIN) + " '" + content.string() + "' '" + out.string() + "' " +
                            extra + " >'" + log.string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    // std::system gives a wait status, not an exit code: WEXITSTATUS takes the code out, and is
    // meaningful only if WIFEXITED holds.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, files::ReadAll(log).value_or("")};
  }

  // A private copy of the fixture for cases that change it.
  fs::path CopyFixture() {
    const fs::path copy = mDir.path() / "content";
    // Cases call this in loops. The former copy goes first, so that no edit of the previous round
    // is left in the next one.
    fs::remove_all(copy);
    fs::copy(SKIFF_PACK_FIXTURE, copy, fs::copy_options::recursive);
    return copy;
  }

  // Maps each file's path, relative to root, to its bytes, so that two output folders compare by
  // name wherever they lie. A file that cannot be read counts as "?". Folders are not listed, so
  // an empty one goes unnoticed.
  static std::map<std::string, std::string> Tree(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = files::ReadAll(e.path()).value_or("?");
    return files;
  }

  // Returns the bytes of one entry of a zip archive. A missing archive or entry comes back as a
  // marker text, which makes the comparison in the calling case fail with a readable message.
  static std::string Entry(const fs::path& zipFile, const std::string& name) {
    int err = 0;
    zip_t* z = zip_open(zipFile.c_str(), ZIP_RDONLY, &err);
    if (!z) return "<no archive>";
    std::string out = "<no entry>";
    zip_stat_t st;
    if (zip_stat(z, name.c_str(), 0, &st) == 0) {
      zip_file_t* f = zip_fopen(z, name.c_str(), 0);
      // st.size is the size after decompression, so the string has room for the whole entry before
      // the read.
      out.assign(st.size, '\0');
      zip_fread(f, out.data(), st.size);
      zip_fclose(f);
    }
    zip_close(z);
    return out;
  }
};

// Builds a once and b twice, so the b that is compared comes from the third run. It covers new
// file times, another time zone and an output folder that is already filled, all at once.
TEST_F(SkiffPackTest, SameContentGivesTheSameBytes) {
  const fs::path content = CopyFixture();
  ASSERT_EQ(Pack(content, mDir.path() / "a", "--quiet").code, 0);
  // File times and the time zone must not leak into the archives.
  for (const auto& e : fs::recursive_directory_iterator(content)) {
    // The two fields are access and modification time. This moment lies in 2001, so the later
    // builds see times that differ from those of the fresh copy used for the first.
    struct utimbuf t = {1000000000, 1000000000};
    utime(e.path().c_str(), &t);
  }
  ASSERT_EQ(Pack(content, mDir.path() / "b", "--quiet").code, 0) << "second build";
  // The packer inherits this process's environment, so setting TZ here reaches it. It is unset
  // right after the run, before any assertion can leave the test, so that later cases do not run
  // in this zone.
  setenv("TZ", "Asia/Tokyo", 1);
  const PackRun third = Pack(content, mDir.path() / "b");  // over the former output, with the progress bar
  unsetenv("TZ");
  ASSERT_EQ(third.code, 0) << third.output;
  // This run leaves out --quiet, which is why the progress text can be looked for here.
  EXPECT_NE(third.output.find("bundling 100%"), std::string::npos) << third.output;

  const auto a = Tree(mDir.path() / "a"), b = Tree(mDir.path() / "b");
  // With an empty tree the loop below would check nothing and pass.
  ASSERT_FALSE(a.empty());
  // The loop below walks the names of a only. Equal sizes are what rule out an extra file in b.
  EXPECT_EQ(a.size(), b.size());
  for (const auto& [name, bytes] : a) {
    ASSERT_TRUE(b.count(name)) << name;
    // The comparison sits inside EXPECT_TRUE, so a failure prints the file's name and not the
    // bytes of two archives, as EXPECT_EQ would.
    EXPECT_TRUE(b.at(name) == bytes) << name << " differs between builds";
  }

  // A changed asset changes its own bundle's digest, and only that one.
  files::WriteAtomic(content / "assets/text/hello.txt", "Changed.\n");
  ASSERT_EQ(Pack(content, mDir.path() / "c", "--quiet").code, 0);
  const auto c = Tree(mDir.path() / "c");
  for (const auto& [name, bytes] : a) {
    // Other files are passed over because lists such as version.txt hold the digests of the
    // bundles, and so change along with text_hello.ab.
    if (!name.ends_with(".ab")) continue;
    // The expected value is computed from the name: equality must be true for a bundle without
    // text_hello in its name, and false for the one that has it.
    EXPECT_EQ(c.at(name) == bytes, name.find("text_hello") == std::string::npos) << name;
  }
}

// Checks one build from three sides: what ships with the app, what the server offers for the
// platform, and the data tables with their own version list.
TEST_F(SkiffPackTest, LaysOutTheShippedAndServerFolders) {
  const fs::path out = mDir.path() / "out";
  // The address given here ends in a slash, while the texts expected below have a single slash
  // after the port: joining the parts must not double it.
  const PackRun run = Pack(SKIFF_PACK_FIXTURE, out, "--quiet --server http://127.0.0.1:1234/");
  ASSERT_EQ(run.code, 0) << run.output;
  const fs::path shipped = out / "StreamingAssets", platform = out / "server/files/android";
  const fs::path data = out / "server/tables";

  EXPECT_NE(files::ReadAll(shipped / "Setting.xml").value_or("").find("server=\"http://127.0.0.1:1234/conf\""),
            std::string::npos);
  EXPECT_EQ(files::ReadAll(out / "server/conf/2.1/config.txt"),
            "ASSET#http://127.0.0.1:1234/files/\nDATA#http://127.0.0.1:1234/tables/\n");

  // Every bundle is on the server; ship.txt picks the shipped ones and ab.zip's.
  const std::string all = files::ReadAll(platform / "version.txt").value_or("");
  for (const char* b : {"assetconfig.ab", "index.ab", "lua32.ab", "lua64.ab", "luaconfig.ab", "sound_beep.wav.ab",
                        "text_hello.ab", "ui.ab", "ui_main.ab"}) {
    EXPECT_TRUE(fs::exists(platform / b)) << b;
    // A line of version.txt reads name|MD5|size. The newline belongs to the searched text: without
    // it, a size of 12 would also be found in 123.
    EXPECT_NE(all.find(std::string(b) + "|" + Util::MD5File((platform / b).string()) + "|" +
                       std::to_string(fs::file_size(platform / b)) + "\n"),
              std::string::npos)
        << b;
  }
  std::string shippedNames;
  std::istringstream lines(files::ReadAll(shipped / "ab/version.txt").value_or(""));
  // Keeps what stands before the first '|' of each line. The comparison then covers the names and
  // their order, but not digests and sizes, which change with the fixture.
  for (std::string line; std::getline(lines, line);) shippedNames += line.substr(0, line.find('|')) + " ";
  EXPECT_EQ(shippedNames, "assetconfig.ab index.ab luaconfig.ab ui.ab ui_main.ab ");
  EXPECT_TRUE(fs::exists(shipped / "ab/ui.ab"));
  EXPECT_FALSE(fs::exists(shipped / "ab/lua64.ab"));
  EXPECT_FALSE(fs::exists(shipped / "ab/sound_beep.wav.ab"));
  // lua64.ab is not in the shipped ab folder, as checked above, yet ab.zip carries it, byte for
  // byte the same as the server's file.
  EXPECT_EQ(Entry(shipped / "ab.zip", "lua64.ab"), files::ReadAll(platform / "lua64.ab"));

  // Data scripts under the names the script loader reads from the cache.
  const std::string xversion = files::ReadAll(data / "xversion.txt").value_or("");
  // The JSON file keeps its folder in the name, while the Lua script appears twice in the top
  // folder, once with the prefix lua32_ and once with lua64_.
  for (const char* d : {"config/levels.json", "lua32_database_item.lua.bytes", "lua64_database_item.lua.bytes"})
    EXPECT_NE(xversion.find(std::string(d) + "|" + Util::MD5File((data / d).string())), std::string::npos) << d;
  EXPECT_EQ(files::ReadAll(data / "lua64_database_item.lua.bytes"), "return {sword = 1}\n");

  // Compared to the last byte: the names are separated by newlines, and no newline follows the
  // last one.
  EXPECT_EQ(Entry(platform / "luaconfig.ab", "LuaConfig.txt"), "lua32.ab\nlua64.ab");
  // The rules come first, as path and number, then the two Lua entries; here too the last line has
  // no newline.
  EXPECT_EQ(Entry(platform / "assetconfig.ab", "AssetConfig.txt"),
            "ui|1\nui/main|1\nsound|3\ntext|2\nLua32|1\nLua64|1");
  EXPECT_EQ(Entry(platform / "lua64.ab", "net/proto.lua.bytes"), "return {version = 1}\n");
}

// Puts the packed server files where the asset manager reads them, then loads a template, sprites,
// a material, sounds, text and a script, and checks values that came from the fixture.
TEST_F(SkiffPackTest, OutputLoadsThroughTheAssetManager) {
  const fs::path out = mDir.path() / "out";
  ASSERT_EQ(Pack(SKIFF_PACK_FIXTURE, out, "--quiet").code, 0);
  // The bundles are copied before the asset manager is initialised. copy_file throws if the target
  // exists, so the folder must not hold files of these names yet.
  fs::create_directories(AppConst::AssetsPath());
  for (const auto& e : fs::directory_iterator(out / "server/files/android"))
    fs::copy_file(e.path(), AppConst::AssetsPath() + e.path().filename().string());

  SceneObject* main = SceneObject::Create("Main");
  main->AddComponent<LangManager>()->Initialize();
  auto* assets = main->AddComponent<AssetManager>();
  assets->Initialize();
  ASSERT_TRUE(assets->isInit);
  EXPECT_EQ(assets->manifest()->GetAllDependencies("ui_main.ab"), std::vector<std::string>{"ui.ab"});

  // The template's sprites resolve across bundles: ui.ab opens first.
  auto* panel = dynamic_cast<Prefab*>(assets->LoadAsset("ui/main/panel.prefab"));
  // The dynamic_cast gives null for an asset of another type as well as for a missing one, so this
  // one check covers both.
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(assets->IsOpen("ui.ab"));
  SceneObject* shown = panel->Instantiate();
  ASSERT_NE(shown, nullptr);
  Image* frame = shown->transform()->Find("Frame")->gameObject()->GetComponent<Image>();
  ASSERT_NE(frame->sprite.get(), nullptr);
  EXPECT_EQ(frame->sprite->rect.x, 4);
  EXPECT_EQ(frame->sprite->pixelsPerUnit, 50);
  EXPECT_NE(shown->transform()->Find("Icon")->gameObject()->GetComponent<Image>()->sprite.get(), nullptr);

  const std::vector<Sprite*> sprites = assets->LoadSprites("ui/common/frame.png");
  ASSERT_EQ(sprites.size(), 2u);
  // A sprite cut from an image is named by the image's path, a slash and the sprite's own name,
  // here left.
  EXPECT_EQ(sprites[0]->name(), "ui/common/frame.png/left");
  EXPECT_EQ(sprites[0]->pivot.x, 0);

  Material* glow = assets->LoadMaterial("ui/main/glow.mat");
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->shader, "UI/Glow");
  EXPECT_EQ(glow->GetFloat("strength"), 0.5f);
  EXPECT_EQ(glow->GetTexture("_MainTex"), assets->LoadTexture("ui/common/frame.png"));

  AudioClip* beep = assets->LoadAudioClip("sound/beep.wav");
  ASSERT_NE(beep, nullptr);
  EXPECT_FLOAT_EQ(beep->length(), 0.5f);
  // Measured by decoding, without the encoder's delay and padding.
  AudioClip* tone = assets->LoadAudioClip("sound/tone.mp3");
  ASSERT_NE(tone, nullptr);
  // The tolerance is 2 ms. An MP3 frame of 1152 samples lasts about 26 ms at 44.1 kHz, so at that
  // rate a length counted in whole frames would be about 0.731 or 0.758 seconds and fail.
  EXPECT_NEAR(tone->length(), 0.75f, 0.002f);
  ASSERT_NE(assets->LoadText("text/hello.txt"), nullptr);
  EXPECT_EQ(assets->LoadText("text/hello.txt")->text(), "Hello, fixture.\n");
  // Names the bundle and the entry inside it, where the loads above give a single asset path.
  auto* script = assets->LoadAsset<TextAsset>("lua64.ab", "main.lua.bytes");
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->text(), "function main() end\n");
}

// A copy of the fixture with the Tiled fixture maps and the demo's level
// under assets/levels, packed by "levels|1". The zstd map, which no level
// can be made of, is left out.
fs::path WithLevels(const fs::path& content) {
  // This copy creates assets/levels, which must exist before the demo's folder is copied into it
  // as demo.
  fs::copy(SKIFF_TILED_FIXTURE, content / "assets/levels", fs::copy_options::recursive);
  fs::remove(content / "assets/levels/town_zstd.tmj");
  fs::copy(fs::path(SKIFF_DEMO_CONTENT) / "assets/levels", content / "assets/levels/demo", fs::copy_options::recursive);
  // The line is appended, so the fixture's own rules stay in force. This relies on rules.txt
  // ending in a newline; otherwise the new rule would run into the last one.
  files::WriteAtomic(content / "rules.txt", files::ReadAll(content / "rules.txt").value() + "levels|1\n");
  return content;
}

// Follows a tile from the Tiled map through the bundle, the template and the Tilemap to the item
// that is drawn, then follows the demo's level up to the paths its controller finds.
TEST_F(SkiffPackTest, TiledMapsBecomeLevelsWhoseTilesAreSpritesOfTheirTilesets) {
  const fs::path out = mDir.path() / "out";
  const fs::path content = WithLevels(CopyFixture());
  const PackRun run = Pack(content, out, "--quiet");
  ASSERT_EQ(run.code, 0) << run.output;
  ASSERT_EQ(Pack(content, mDir.path() / "again", "--quiet").code, 0);
  const auto levels = files::ReadAll(out / "server/files/android/levels.ab");
  // Two unreadable files would compare equal as empty optionals, so the first must be shown to
  // exist before the comparison.
  ASSERT_TRUE(levels.has_value());
  EXPECT_TRUE(levels == files::ReadAll(mDir.path() / "again/server/files/android/levels.ab"))
      << "levels.ab differs between builds";
  // plain.tmj has no block layer: said, not refused.
  EXPECT_NE(run.output.find("warning: assets/levels/plain.tmj: has no tile layer named \"block\""), std::string::npos)
      << run.output;
  fs::create_directories(AppConst::AssetsPath());
  for (const auto& e : fs::directory_iterator(out / "server/files/android"))
    fs::copy_file(e.path(), AppConst::AssetsPath() + e.path().filename().string());
  SceneObject* main = SceneObject::Create("Main");
  main->AddComponent<LangManager>()->Initialize();
  auto* assets = main->AddComponent<AssetManager>();
  assets->Initialize();
  ASSERT_TRUE(assets->isInit);

  auto* town = dynamic_cast<Prefab*>(assets->LoadAsset("levels/town.tmj"));
  ASSERT_NE(town, nullptr);
  SceneObject* level = town->Instantiate();
  ASSERT_NE(level, nullptr);
  Tilemap* ground = level->transform()->Find("ground")->gameObject()->GetComponent<Tilemap>();
  ASSERT_NE(ground, nullptr);
  // Bottom-left is Tiled's last row: tile 3 of the sheet, 4th of its top row.
  ASSERT_NE(ground->GetTile(0, 0), nullptr);
  const Sprite* s = ground->GetTile(0, 0)->sprite.get();
  ASSERT_NE(s, nullptr);
  // Column 3 starts at 3 * 16 = 48. Rects count from the bottom of the image, which is 32 pixels
  // high, so its top row starts at 32 - 16 = 16.
  EXPECT_EQ(s->rect, Rect(48, 16, 16, 16));
  // Compares pointers: the sprite must use the very texture object that a direct load returns, not
  // a second one with the same pixels.
  EXPECT_EQ(s->texture.get(), assets->LoadTexture("levels/tiles.png"));
  // 16 pixels at 16 pixels per unit make one world unit, so a sprite fills exactly one cell.
  EXPECT_EQ(s->worldSize(), Vector2(1, 1));
  // The tileset's image still loads as itself: its first sprite is whole.
  EXPECT_EQ(assets->LoadSprites("levels/tiles.png")[0]->rect, Rect(0, 0, 64, 32));
  Tilemap* decor = level->transform()->Find("decor")->gameObject()->GetComponent<Tilemap>();
  ASSERT_NE(decor->GetTile(5, 0), nullptr);
  // This cell is the last of the map's 24 entries and holds tile 5 of its tileset. With four
  // columns that is column 1 of the lower row, hence x = 16 and y = 0.
  EXPECT_EQ(decor->GetTile(5, 0)->sprite->rect, Rect(16, 0, 16, 16));
  EXPECT_TRUE(level->transform()->Find("block")->gameObject()->GetComponent<Tilemap>()->HasTile(5, 3));
  // A frame has to run before the render backend has a drawn item to look up.
  Step();
  const DrawItem* drawn = Engine::Instance()->System<RenderSystem>().nullBackend()->Find("ground");
  ASSERT_NE(drawn, nullptr);
  // Every ground cell holds a tile: those in view are drawn.
  const BoundsInt view = ground->GetComponent<TilemapRenderer>()->VisibleCells();
  // Without a visible cell the count below would expect 0 and prove nothing about the tiles.
  EXPECT_GT(view.area(), 0);
  // quads holds four entries for each tile, so a view of 24 cells gives 96.
  EXPECT_EQ(drawn->quads.size(), static_cast<size_t>(view.area()) * 4);
  EXPECT_EQ(drawn->texture.get(), s->texture.get());

  // The demo's level: its walls draw, its block layer holds the house.
  auto* village = dynamic_cast<Prefab*>(assets->LoadAsset("levels/demo/village.tmj"));
  ASSERT_NE(village, nullptr);
  SceneObject* demo = village->Instantiate();
  ASSERT_NE(demo, nullptr);
  const Tilemap* block = demo->transform()->Find("block")->gameObject()->GetComponent<Tilemap>();
  // The extra parentheses keep the macro from taking the commas inside the braces as separators of
  // its arguments.
  EXPECT_EQ(block->cellBounds(), (BoundsInt{0, 0, 20, 15}));
  EXPECT_TRUE(block->HasTile(3, 10));   // the house's roof
  EXPECT_FALSE(block->HasTile(5, 10));  // its door
  // The door is drawn by the walls layer but absent from the block layer. That is what lets a path
  // end on it.
  EXPECT_NE(demo->transform()->Find("walls")->gameObject()->GetComponent<Tilemap>()->GetTile(5, 10), nullptr);
  EXPECT_NE(demo->transform()->Find("door_1"), nullptr);
  // Its controller made the grid from the packed size and block layer.
  auto* scene = demo->GetComponent<shell::SceneController>();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->grid().width(), 20);
  EXPECT_EQ(scene->grid().height(), 15);
  // Asks the grid about the same two cells as the block layer above: the answers must agree.
  EXPECT_TRUE(scene->CheckBlock(3, 10));
  EXPECT_FALSE(scene->CheckBlock(5, 10));
  // The block layer's object is inactive by now, and the grid above still answers: the controller
  // does not need the layer to stay active.
  EXPECT_FALSE(block->gameObject()->activeSelf());
  const std::vector<Vector3> way = scene->FindPathOther({2, 5, 0}, {5, 10, 0});
  // At least two points are needed because a line below reads way.size() - 2, which would wrap
  // round to a huge index for a shorter path.
  ASSERT_GE(way.size(), 2u);
  EXPECT_EQ(way.back(), Vector3(5, 10, 0));
  // y grows upwards, so (5, 9) lies just below the door and the last step goes up into it.
  EXPECT_EQ(way[way.size() - 2], Vector3(5, 9, 0)) << "the door opens to the south";
  // A goal that cannot be reached gives an empty path, not a way to the nearest free cell.
  EXPECT_TRUE(scene->FindPathOther({2, 5, 0}, {5, 11, 0}).empty()) << "the house";
}

// Each case packs a map or tileset with one thing wrong, and expects exit code 1 and a message
// with the file's name and the reason.
TEST_F(SkiffPackTest, RefusedMapsNameTheFileAndTheReason) {
  // A readable tileset placed next to the content folder, so that only its place can be the reason
  // to refuse it. From content/assets/levels, the three "../" in the case below lead exactly here.
  const fs::path outside = mDir.path() / "outside.tsj";
  fs::copy_file(fs::path(SKIFF_TILED_FIXTURE) / "tiles.tsj", outside);
  const std::string town = files::ReadAll(fs::path(SKIFF_TILED_FIXTURE) / "town.tmj").value();
  // Edits the saved text of the map and changes the first match only. The text to replace must
  // occur in town.tmj: if it does not, find gives npos and replace throws.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = town;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  // The map is the whole text that replaces town.tmj. The expected text only has to occur
  // somewhere in the output.
  struct Case {
    std::string map;
    std::string expected;
  } cases[] = {
      {replaced("\"orthogonal\"", "\"staggered\""),
       "assets/levels/town.tmj: has the orientation \"staggered\": only orthogonal maps make levels"},
      {replaced("\"infinite\":false", "\"infinite\":true"), "assets/levels/town.tmj: is an infinite map"},
      {replaced("\"source\":\"tiles.tsj\"", "\"source\":\"../../../outside.tsj\""),
       "assets/levels/town.tmj: tileset ../../../outside.tsj lies outside the content"},
      // A link inside the content that points out of it.
      {replaced("\"source\":\"tiles.tsj\"", "\"source\":\"link.tsj\""),
       "assets/levels/town.tmj: tileset levels/link.tsj lies outside the content"},
      {replaced("\"source\":\"tiles.tsx\"", "\"source\":\"../text/hello.txt\""),
       "assets/levels/town.tmj: tileset text/hello.txt does not parse as JSON"},
      // Saved by Tiled in zstd.
      {files::ReadAll(fs::path(SKIFF_TILED_FIXTURE) / "town_zstd.tmj").value(),
       "assets/levels/town.tmj: layer ground is compressed with zstd, which skiff-pack does not read"},
  };
  for (const Case& c : cases) {
    // A fresh copy is needed in each round, since create_symlink fails if the link is already
    // there. Removing the old copy removes the link itself and leaves outside.tsj in place.
    const fs::path content = WithLevels(CopyFixture());
    fs::create_symlink(outside, content / "assets/levels/link.tsj");
    files::WriteAtomic(content / "assets/levels/town.tmj", c.map);
    const PackRun run = Pack(content, mDir.path() / "out", "--quiet");
    // The code must be exactly 1, the packer's orderly refusal. A crash would show as -1 or as the
    // shell's 128 plus the signal number.
    EXPECT_EQ(run.code, 1) << c.expected;
    EXPECT_NE(run.output.find(c.expected), std::string::npos) << c.expected << " gave:\n" << run.output;
  }
  // A tileset whose image lies out of the assets, or is none of them.
  for (auto [image, expected] :
       {std::pair{"../../tiles.png",
                  "town.tmj: tileset levels/tiles.tsj: image ../../tiles.png lies outside the content"},
        std::pair{"tiles.gif",
                  "town.tmj: tileset levels/tiles.tsj: image levels/tiles.gif is no image of the content"}}) {
    const fs::path content = WithLevels(CopyFixture());
    // Replaces one of the town's tilesets. Its numbers agree with each other, as 4 columns of 16
    // make 64 and 2 rows of 16 make 32, so the image path is the only thing left to refuse.
    files::WriteAtomic(content / "assets/levels/tiles.tsj", json{{"columns", 4},
                                                                 {"image", image},
                                                                 {"imageheight", 32},
                                                                 {"imagewidth", 64},
                                                                 {"tilecount", 8},
                                                                 {"tileheight", 16},
                                                                 {"tilewidth", 16}}
                                                                .dump());
    const PackRun run = Pack(content, mDir.path() / "out", "--quiet");
    EXPECT_EQ(run.code, 1) << image;
    EXPECT_NE(run.output.find(expected), std::string::npos) << image << " gave:\n" << run.output;
  }
}

// Packs a font that is named by a .font file, and checks the plain bundle, the bundles of the font
// groups and the choice the asset manager makes between them.
TEST_F(SkiffPackTest, AFontReferencePacksTheFontItNames) {
  // Takes the first listed system font that is present as a file. With none, the case is skipped
  // and does not count as failed.
  std::string system;
  for (const std::string& f : FontLibrary::SystemFonts())
    if (fs::is_regular_file(f)) {
      system = f;
      break;
    }
  if (system.empty()) GTEST_SKIP() << "no system font: tools/bootstrap installs fonts-wqy-microhei";
  const fs::path content = CopyFixture();
  files::WriteAtomic(content / "rules.txt", *files::ReadAll(content / "rules.txt") + "fonts/text|1\n");
  // The first path that exists wins; the .font file gives the family.
  files::WriteAtomic(content / "assets/fonts/text/main.font",
                     R"({"files": ["missing.ttf", ")" + system + R"("], "family": "Body", "size": 24})");
  const fs::path out = mDir.path() / "out";
  const PackRun run = Pack(content, out, "--quiet");
  ASSERT_EQ(run.code, 0) << run.output;
  // The bundle is opened directly here, so its content is checked before the asset manager has a
  // part in it.
  std::unique_ptr<AssetBundle> bundle = AssetBundle::LoadFromFile(out / "server/files/android/fonts_text.ab");
  ASSERT_NE(bundle, nullptr);
  auto* font = bundle->LoadAsset<Font>("fonts/text/main.font");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->family, "Body");
  EXPECT_EQ(font->size, 24);
  const std::string bytes = *files::ReadAll(system);
  EXPECT_EQ(font->bytes().size(), bytes.size());
  // The cast matters where char is signed: the byte 0xFF is then -1 as a char and would not equal
  // 255.
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), font->bytes().begin(),
                         [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }));

  // One font bundle per font group, all in the server's manifest; with
  // localisation on the asset manager opens the group's bundle, under the
  // name the manifest keeps.
  const std::string version = *files::ReadAll(out / "server/files/android/version.txt");
  for (const char* group : {"zh", "hk", "eu"}) {
    SCOPED_TRACE(group);
    const std::string name = std::string("fonts_text_") + group + ".ab";
    EXPECT_NE(version.find(name + "|"), std::string::npos);
    std::unique_ptr<AssetBundle> variant = AssetBundle::LoadFromFile(out / "server/files/android" / name);
    ASSERT_NE(variant, nullptr);
    ASSERT_NE(variant->LoadAsset<Font>("fonts/text/main.font"), nullptr);
    // The three variants must carry the whole font as well, not a reference to the plain bundle's.
    EXPECT_EQ(variant->LoadAsset<Font>("fonts/text/main.font")->bytes().size(), bytes.size());
  }
  // font was loaded from this bundle, so nothing below uses it any more. The asset manager works
  // on its own copies of the files.
  bundle.reset();
  fs::create_directories(AppConst::AssetsPath());
  for (const auto& e : fs::directory_iterator(out / "server/files/android"))
    fs::copy_file(e.path(), AppConst::AssetsPath() + e.path().filename().string());
  SceneObject* main = SceneObject::Create("Main");
  LangManager* lang = main->AddComponent<LangManager>();
  lang->Initialize();
  auto* assets = main->AddComponent<AssetManager>();
  assets->Initialize();
  // Both settings come before the load: the flag turns localisation on, and DE selects the group
  // eu, as the file name in the log below shows.
  AppConst::IsMultiLanguage = true;
  lang->Change(LangManager::DE);
  ASSERT_NE(assets->LoadAsset<Font>("fonts/text/main.font"), nullptr);
  EXPECT_TRUE(mConsole->Contains("Load AssetBundle: " + AppConst::AssetsPath() + "fonts_text_eu.ab"));
  // The file that was read is fonts_text_eu.ab, but it counts as open under the plain name, so a
  // caller asks for one name whatever the language.
  EXPECT_TRUE(assets->IsOpen("fonts_text.ab"));
}

// Breaks one file of the fixture at a time, then tries an output folder that holds a foreign file.
TEST_F(SkiffPackTest, BadContentNamesTheFileAndTheReason) {
  // The file is a path inside the content folder, and content is its whole new text; the file is
  // replaced if the fixture has it and added if not.
  struct Case {
    const char* file;
    const char* content;
    const char* expected;
  };
  // The expected text is only a part of the message. It usually names the broken file; the sprite
  // whose rect is "wide" is reported against the bundle ui.ab, so the name to look for there is
  // the bundle's.
  const Case cases[] = {
      {"rules.txt", "ui|1\nui/main|x\n", "rules.txt: line 2: rule is not a number: ui/main|x"},
      {"rules.txt", "ui|1\nsound\n", "rules.txt: line 2 without '|': sound"},
      {"assets/ui/common/frame.png", "not an image", "assets/ui/common/frame.png: is not a readable PNG or JPEG image"},
      {"assets/misc/note.txt", "x", "assets/misc/note.txt: no line of rules.txt packs misc/note.txt"},
      {"assets/ui/main/panel.prefab", "{\"name\": ", "assets/ui/main/panel.prefab: does not parse as JSON"},
      {"assets/ui/main/panel.prefab", "[1, 2]", "assets/ui/main/panel.prefab: is not a template"},
      {"assets/ui/main/panel.prefab", R"({"name": 7})",
       "assets/ui/main/panel.prefab: is not a template: \"name\" must be a string"},
      {"assets/ui/main/panel.prefab", R"({"name": "P", "children": [{"name": "K", "active": 1}]})",
       "assets/ui/main/panel.prefab: is not a template: \"active\" of K must be true or false"},
      {"assets/ui/main/panel.prefab", R"({"name": "P", "components": [{"component": ["RectTransform"]}]})",
       "assets/ui/main/panel.prefab: is not a template: a component of P has no \"component\" type name"},
      {"assets/ui/main/glow.mat", R"({"textures": {"_MainTex": "ui/none.png"}})",
       "assets/ui/main/glow.mat: refers to ui/none.png, which is no asset of this content"},
      {"assets/ui/main/model.fbx", "x", "assets/ui/main/model.fbx: has a type skiff-pack does not know (.fbx)"},
      {"assets/ui/common/frame.png.meta", "{\"sprites\": 3}", "frame.png: meta: \"sprites\" must be an array"},
      {"assets/ui/common/frame.png.meta", R"({"sprites": [{"name": "left", "rect": "wide"}, {"name": "right"}]})",
       "ui.ab: does not load"},
      {"assets/sound/beep.wav", "RIFF", "assets/sound/beep.wav: is not a readable WAVE file"},
      {"assets/sound/tone.mp3", "ID3 and then no audio", "assets/sound/tone.mp3: is not a readable MP3 file"},
      {"lua/readme.md", "x", "lua/readme.md: is not a Lua script"},
      {"ship.txt", "ui_main.ab|phone\n", "ship.txt: line 1: expected"},
      {"Setting.xml", "<setting/>", "Setting.xml: needs a \"version\" attribute"},
      {"assets/ui/main/body.ttf", "not a font", "assets/ui/main/body.ttf: is not a font FreeType can read"},
      {"assets/ui/main/text.font", R"({"files": ["/nonexistent/a.ttc", "b.ttf"]})",
       "assets/ui/main/text.font: names no font file that exists (tried /nonexistent/a.ttc, "},
      {"assets/ui/main/text.font", R"({"family": "x"})", "assets/ui/main/text.font: needs \"files\""},
  };
  for (const Case& c : cases) {
    // Each row starts from an unbroken copy, so that an error left by the row before cannot be the
    // one that is reported.
    const fs::path content = CopyFixture();
    files::WriteAtomic(content / c.file, c.content);
    const PackRun run = Pack(content, mDir.path() / "out", "--quiet");
    EXPECT_EQ(run.code, 1) << c.file << ": " << c.content;
    EXPECT_NE(run.output.find(c.expected), std::string::npos) << c.file << " gave:\n" << run.output;
  }

  // Output folders that hold something else are left alone.
  files::WriteAtomic(mDir.path() / "busy/notes.txt", "mine");
  // A folder filled by an earlier build is accepted, as the third build of the first case shows. A
  // file from elsewhere makes the packer refuse, and it names that file.
  const PackRun busy = Pack(SKIFF_PACK_FIXTURE, mDir.path() / "busy", "--quiet");
  EXPECT_EQ(busy.code, 1);
  EXPECT_NE(busy.output.find("holds notes.txt"), std::string::npos) << busy.output;
  EXPECT_TRUE(fs::exists(mDir.path() / "busy/notes.txt"));
}

// Control bytes and backslashes in a name are refused in data, assets and lua alike. Spaces, '#',
// '%', '&' and UTF-8 letters must pass through unchanged.
TEST_F(SkiffPackTest, FileNamesTheClientWouldRefuseAreErrors) {
  // In the rows below a hex escape ends at the dot, which is no hex digit, and "tab\there" is tab,
  // a tab character and then here.
  struct Case {
    std::string file;
    std::string expected;
  };
  // NUL, "." and ".." cannot name a file on disk; the client's table has them.
  const Case refused[] = {
      {"data/ctl\x01.txt", "data/ctl\x01.txt: its name holds a control byte"},
      {"data/tab\there.txt", "data/tab\there.txt: its name holds a control byte"},
      {"data/del\x7f.txt", "data/del\x7f.txt: its name holds a control byte"},
      {"data/back\\slash.txt", "data/back\\slash.txt: its name holds a backslash"},
      {"assets/ui/main/back\\slash.txt", "assets/ui/main/back\\slash.txt: its name holds a backslash"},
      {"lua/ctl\x02.lua", "lua/ctl\x02.lua: its name holds a control byte"},
  };
  for (const Case& c : refused) {
    const fs::path content = CopyFixture();
    // The text is the same in all rows, so the name is what makes the difference.
    files::WriteAtomic(content / c.file, "x");
    const PackRun run = Pack(content, mDir.path() / "out", "--quiet");
    EXPECT_EQ(run.code, 1) << c.file;
    EXPECT_NE(run.output.find(c.expected), std::string::npos) << c.file << " gave:\n" << run.output;
  }

  // Names that only need escaping in a URL are the game's to choose.
  const std::string accepted[] = {"notes/my notes #1 100%.txt", "a+b=c&d.txt", "caf\xC3\xA9/\xE6\x97\xA5.txt"};
  const fs::path content = CopyFixture();
  // Each text contains its own file's name, so files swapped by mistake would show in the digests
  // and contents below.
  for (const std::string& name : accepted) files::WriteAtomic(content / "data" / name, "text of " + name);
  const fs::path out = mDir.path() / "out";
  const PackRun run = Pack(content, out, "--quiet");
  ASSERT_EQ(run.code, 0) << run.output;
  // The newline put in front lets the search below start with one for the first line too. A name
  // is then found only at the start of a line, not as the end of a longer path.
  const std::string xversion = "\n" + files::ReadAll(out / "server/tables/xversion.txt").value_or("");
  for (const std::string& name : accepted) {
    EXPECT_NE(xversion.find("\n" + name + "|" + Util::MD5("text of " + name) + "|"), std::string::npos) << name;
    // The packed file lies on disk under the very same name, not under a form escaped for URLs.
    EXPECT_EQ(files::ReadAll(out / "server/tables" / name), "text of " + name);
  }
}

}  // namespace
}  // namespace skiff::shell
