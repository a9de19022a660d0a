/*
 * Checks a component that loads a picture from an address or from a file below the packed assets
 * and shows it in the RawImage beside it. A local server and files written into the streaming
 * assets folder supply pictures of different sizes, so the object's size tells which one arrived.
 * Loads by address end some frames later and are stepped for, while a file load is over when
 * LoadStream returns. Both end alike: a picture sizes and shows the object, a failure hides it and
 * clears the texture.
 */
#include "shell/ui/UIStreamImage.h"

#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RawImage.h"
#include "shell/core/AppConst.h"
#include "tests/engine/assets/BundleFiles.h"
#include "tests/support/ShellFixture.h"
#include "tests/support/TestHttpServer.h"

namespace skiff::shell {
namespace {

namespace fs = std::filesystem;

class UIStreamImageTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    AppConst::IsLogger = true;
    mServer.Serve("/big.png", test::Png(6, 4));
    mServer.Serve("/slow.png", test::Png(8, 8));
    mServer.SetFault("/slow.png", test::TestHttpServer::Fault::Slow(4, 50));
    // The request itself succeeds, so this fails only when the bytes are read as a picture.
    mServer.Serve("/junk.png", "no picture here");
    Put("pics/small.png", test::Png(3, 2));
  }
  // Writes a file below the packed assets (or elsewhere, for a relative
  // path climbing out).
  void Put(const std::string& relative, const std::string& bytes) {
    const fs::path p = fs::path(Application::streamingAssetsPath()) / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  // An inactive-able object with a raw image and the component.
  UIStreamImage* Make(const std::string& path = "") {
    SceneObject* o = SceneObject::Create("Picture", nullptr, true);
    o->AddComponent<RawImage>();
    auto* s = o->AddComponent<UIStreamImage>();
    // Set after AddComponent has returned, so a load from this path can begin only later; tests
    // that pass one step the engine.
    s->path = path;
    return s;
  }
  static Vector2 SizeOf(UIStreamImage* s) { return s->gameObject()->rectTransform()->sizeDelta(); }
  static Texture* Shown(UIStreamImage* s) { return s->gameObject()->GetComponent<RawImage>()->texture.get(); }
  bool Active(UIStreamImage* s) const { return s->gameObject()->activeSelf(); }

  test::TestHttpServer mServer;
};

TEST_F(UIStreamImageTest, LoadsFromTheWebAndThePackedAssetsAndOwnsTheTexture) {
  UIStreamImage* s = Make(mServer.Url("/big.png"));
  ASSERT_TRUE(StepUntil([&] { return Shown(s) != nullptr; }));
  EXPECT_EQ(Shown(s), s->texture());
  EXPECT_EQ(SizeOf(s), (Vector2{6, 4}));
  // Reads null once the texture is destroyed, which tells a freed picture from one that is merely
  // no longer shown.
  const ObjectRef<Texture> first(s->texture());

  s->LoadStream("pics/small.png");
  EXPECT_EQ(SizeOf(s), (Vector2{3, 2}));
  EXPECT_EQ(first.get(), nullptr);  // the old picture went with the reload
  const ObjectRef<Texture> second(s->texture());
  // Only the component goes. The object and its RawImage live on, and the image must not keep
  // pointing at the destroyed texture.
  DestroyImmediate(s);
  EXPECT_EQ(second.get(), nullptr);
  EXPECT_EQ(SceneObject::Find("Picture")->GetComponent<RawImage>()->texture.get(), nullptr);
}

TEST_F(UIStreamImageTest, FailuresHideTheObjectAndAPictureShowsItAgain) {
  const std::string missing = mServer.Url("/missing.png");
  struct Case {
    const char* what;
    std::string url;  // LoadURL when set, else LoadStream(file)
    std::string file;
    std::string line;  // start of the logged line ("" none)
  };
  Put("pics/junk.png", "no picture here");
  // A real picture, so following the path out of the folder would succeed and show; a refusal
  // cannot be mistaken for a missing file.
  Put("../outside.png", test::Png(2, 2));
  const Case cases[] = {
      {"404", missing, "", "Failed to Load Texture: " + missing + "\nHTTP/1.1 404 Not Found"},
      {"not an image", mServer.Url("/junk.png"), "", ""},
      {"not http", "file:///etc/hostname", "", "Failed to Load Texture: file:///etc/hostname\nnot an http or https"},
      {"no file", "", "pics/none.png", ""},
      {"bad file", "", "pics/junk.png", ""},
      {"climbs out", "", "../outside.png",
       "Failed to Load Texture: ../outside.png\nnot a path inside the packed assets"},
      {"absolute", "", "/etc/hostname", "Failed to Load Texture: /etc/hostname\nnot a path inside the packed assets"},
  };
  UIStreamImage* s = Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mConsole->Clear();
    // Loading a good picture first proves that it brings back the object the previous case hid,
    // and gives the coming failure something to clear.
    s->LoadStream("pics/small.png");
    ASSERT_TRUE(Active(s));
    ASSERT_NE(Shown(s), nullptr);
    if (!c.url.empty()) {
      s->LoadURL(c.url);
      ASSERT_TRUE(StepUntil([&] { return !Active(s); }));
    } else {
      s->LoadStream(c.file);
      EXPECT_FALSE(Active(s));
    }
    EXPECT_EQ(Shown(s), nullptr);
    EXPECT_EQ(s->texture(), nullptr);
    // An empty line means the log is not checked for this case, not that nothing was logged.
    if (!c.line.empty()) {
      EXPECT_NE(mConsole->Dump().find(c.line), std::string::npos) << mConsole->Dump();
    }
  }
}

TEST_F(UIStreamImageTest, ANewerLoadDropsAnOlderOne) {
  UIStreamImage* s = Make();
  s->LoadURL(mServer.Url("/slow.png"));
  s->LoadStream("pics/small.png");
  EXPECT_EQ(SizeOf(s), (Vector2{3, 2}));
  StepSeconds(0.5);  // long enough for the slow answer, were it still awaited
  EXPECT_EQ(SizeOf(s), (Vector2{3, 2}));

  s->LoadURL(mServer.Url("/slow.png"));
  s->LoadURL(mServer.Url("/big.png"));
  ASSERT_TRUE(StepUntil([&] { return Shown(s) != nullptr && SizeOf(s) == Vector2{6, 4}; }));
  // Steps past the slow answer again; were it still applied, the size would turn to 8 by 8.
  StepSeconds(0.5);
  EXPECT_EQ(SizeOf(s), (Vector2{6, 4}));
}

TEST_F(UIStreamImageTest, AnAddressNeverReadsThePackedAssets) {
  // A file where the address would land, read as a path below the packed assets.
  const std::string url = mServer.Url("/missing.png");
  Put(url.substr(0, url.find("://")) + ":/" + url.substr(url.find("://") + 3), test::Png(5, 5));
  UIStreamImage* s = Make(url);
  ASSERT_TRUE(StepUntil([&] { return !Active(s); }));
  EXPECT_EQ(Shown(s), nullptr);
  // Handed over as a file path, the address must be refused too, although a picture stands at that
  // very place.
  s->LoadStream(url);
  EXPECT_FALSE(Active(s));
  EXPECT_EQ(Shown(s), nullptr);
}

TEST_F(UIStreamImageTest, NoPathLoadsNothingAndNoRawImageWarnsOnce) {
  UIStreamImage* idle = Make();
  Step();
  // Having no path is not a failure, so the object is not hidden.
  EXPECT_TRUE(Active(idle));
  EXPECT_EQ(Shown(idle), nullptr);

  SceneObject* bare = SceneObject::Create("Bare", nullptr, true);
  auto* s = bare->AddComponent<UIStreamImage>();
  s->LoadStream("pics/small.png");
  // The second call shows that the warning does not come with each load.
  s->LoadStream("pics/small.png");
  EXPECT_EQ(mConsole->Count("UIStreamImage Bare: no RawImage on the object"), 1);
  EXPECT_EQ(s->texture(), nullptr);
}

}  // namespace
}  // namespace skiff::shell
