// UIHollowMask, UIParticleAnimation and the UIDebug log.
#include <memory>

#include "engine/core/Engine.h"
#include "engine/gui/GuiSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "shell/screen/LayerManager.h"
#include "shell/ui/UIHollowMask.h"
#include "shell/ui/UIParticleAnimation.h"
#include "shell/ui/UITextAnimation.h"
#include "shell/util/UIDebug.h"
#include "tests/support/LanguageFixture.h"

namespace skiff::shell {

// The mask on a UI screen of a fixed size (the layer manager's needs a whole UI root).
class FixedScreenMask : public UIHollowMask {
  SKIFF_OBJECT(FixedScreenMask)
 public:
  // Shared by every instance, so a test that changes it would affect the next one; SetUp puts
  // 1280x720 back.
  static inline Vector2 size{1280, 720};

 protected:
  Vector2 SceneSize() const override { return size; }
};
SKIFF_DEFINE_TYPE(FixedScreenMask, UIHollowMask::StaticType()) {}

namespace {

// ShipMaterial is not part of SetUp, so a test can first build a mask while the material cannot be
// loaded and ship it afterwards.
class EffectWidgetsTest : public test::LanguageTest {
 protected:
  test::TestTypes mTypes{FixedScreenMask::StaticType()};

  void SetUp() override {
    LanguageTest::SetUp();
    FixedScreenMask::size = {1280, 720};
    // The log's lines are static and outlive both the scene and the UIDebug object, so they are
    // cleared on both sides of each test.
    UIDebug::Clear();
  }
  void TearDown() override {
    UIDebug::Clear();
    LanguageTest::TearDown();
  }
  // The shipped material "Shaders/MaskHollow.mat" in shaders.ab.
  void ShipMaterial() {
    // The bundles have to be on disk before Initialize runs at the end. The material's record
    // carries only _centerX; the values that the tests compare are written by the mask itself.
    const std::string shipped = AppConst::AssetsPath();
    std::filesystem::create_directories(shipped);
    test::WriteBundle(shipped + "shaders.ab",
                      {{"name", "shaders.ab"},
                       {"assets",
                        {{{"name", "MaskHollow.mat"},
                          {"type", "Material"},
                          {"meta", {{"shader", "UI/MaskHollow"}, {"floats", {{"_centerX", 0.5}}}}}}}}},
                      {});
    test::WriteBundle(
        shipped + "index.ab",
        {{"name", "index.ab"},
         {"assets", {{{"name", "AssetBundleManifest"}, {"type", "AssetBundleManifest"}, {"entry", "m.json"}}}}},
        {{"m.json", R"({"bundles": []})"}});
    test::WriteBundle(shipped + "assetconfig.ab",
                      {{"name", "assetconfig.ab"},
                       {"assets", {{{"name", "AssetConfig"}, {"type", "TextAsset"}, {"entry", "c.txt"}}}}},
                      {{"c.txt", "Shaders|1"}});
    mAssets->Initialize();
    ASSERT_TRUE(mAssets->isInit);
  }
  template <class Mask = FixedScreenMask>
  Mask* MakeMask() {
    // Each call builds its own canvas and image, and mImage then points at the newest one. A test
    // that makes several masks must check mImage before it makes the next.
    SceneObject* canvas = SceneObject::Create("Canvas", nullptr, true);
    canvas->AddComponent<Canvas>();
    SceneObject* o = SceneObject::Create("mask", canvas->transform(), true);
    mImage = o->AddComponent<Image>();
    return o->AddComponent<Mask>();
  }
  std::vector<float> Floats(const UIHollowMask* m) {
    // A mask without a material yields an empty vector, so a comparison with four expected numbers
    // fails cleanly instead of reading through null.
    const Material* mat = m->material();
    if (!mat) return {};
    return {mat->GetFloat("_centerX"), mat->GetFloat("_centerY"), mat->GetFloat("_sizeX"), mat->GetFloat("_sizeY")};
  }
  Image* mImage = nullptr;
};

TEST_F(EffectWidgetsTest, HollowMaskSetPutsTheHoleInScreenFractionsOnItsOwnMaterial) {
  ShipMaterial();
  FixedScreenMask* mask = MakeMask();
  // Pivot 1 measures y from the top edge, so (0, 0) lands on pixel (640, 720), which is (0.5, 1.0)
  // as a fraction. The sizes are half extents: a 100 pixel hole gives 50 / 1280 and 50 / 720.
  mask->Set(0, 0, 100, 100, 1);  // centred on the top edge
  EXPECT_EQ(Floats(mask), (std::vector<float>{0.5f, 1.0f, 50.0f / 1280, 50.0f / 720}));
  ASSERT_EQ(mImage->material.get(), mask->material());
  EXPECT_EQ(mask->material()->shader, "UI/MaskHollow");
  // The asset manager hands out a shared material. Writing the hole into that one would move it
  // for every user of the asset, so the mask has to hold a different object.
  EXPECT_NE(mask->material(), mAssets->LoadMaterial(UIHollowMask::MATERIAL));  // a copy
  EXPECT_FALSE(mask->enabled());                                               // idle until Play

  struct Case {
    float x, y, w, h, pivot;
    std::vector<float> want;
  };
  const Case cases[] = {
      {100, 50, 40, 20, 0, {740.0f / 1280, 410.0f / 720, 20.0f / 1280, 10.0f / 720}},
      {0, 60, 10, 10, -1, {0.5f, 60.0f / 720, 5.0f / 1280, 5.0f / 720}},  // y from the bottom edge
  };
  // Pivot 0 counts from the screen centre: (100, 50) becomes (640 + 100, 360 + 50) = (740, 410).
  // Pivot -1 counts y from the bottom edge, so 60 stays 60, while x is still taken from the centre
  // and 0 gives 0.5.
  for (const Case& c : cases) {
    mask->Set(c.x, c.y, c.w, c.h, c.pivot);
    EXPECT_EQ(Floats(mask), c.want);
  }
  // A rect transform's position in the mask's parent and its size.
  SceneObject* target = SceneObject::Create("target", mask->transform()->parent(), true);
  target->rectTransform()->setAnchoredPosition({100, 50});
  target->rectTransform()->setSizeDelta({40, 20});
  Step();
  // The target repeats the numbers of the first case, position (100, 50) and size 40x20, so both
  // overloads of Set must agree exactly.
  mask->Set(target->rectTransform(), 0);
  EXPECT_EQ(Floats(mask), cases[0].want);

  // The copy goes with the mask.
  ObjectRef<Material> copy(mask->material());
  // Destroy takes effect during the following Step, and the reference reads null once its material
  // is gone. A mask that did not destroy its copy would leave one behind each time.
  Engine::Instance()->Destroy(mask);
  Step();
  EXPECT_EQ(copy.get(), nullptr);
}

TEST_F(EffectWidgetsTest, HollowMaskPlayShrinksFromTheScreenOntoTheHoleExactly) {
  ShipMaterial();
  FixedScreenMask* mask = MakeMask();
  Step();
  // The height is still 100 here: one empty dimension is enough for Play to leave both the
  // component and the material's values alone.
  mask->Set(0, 0, 0, 100, 0);  // no width: Play does nothing
  const std::vector<float> still = Floats(mask);
  mask->Play();
  EXPECT_FALSE(mask->enabled());
  Step();
  EXPECT_EQ(Floats(mask), still);

  // The target is pixel (640 + 30, 360 - 60) = (670, 300) with half extents 100 and 50.
  mask->Set(30, -60, 200, 100, 0);
  mask->Play();
  EXPECT_EQ(Floats(mask), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));  // the hole covers the screen
  // 0.05 s is a third of the run. The centre has moved a third of (30, -60), which is (10, -20),
  // and the width has shrunk by a third of 1280 - 200 = 1080, from 1280 to 920, so the half extent
  // is 460 / 1280.
  Step(1, 0.05f);
  const std::vector<float> third = Floats(mask);
  EXPECT_NEAR(third[0], (640 + 10) / 1280.0f, 1e-5f);
  EXPECT_NEAR(third[1], (360 - 20) / 720.0f, 1e-5f);
  EXPECT_NEAR(third[2], (1280 - 1080.0f / 3) / 2 / 1280, 1e-5f);
  Step(1, 0.05f);
  EXPECT_TRUE(mask->enabled());
  // The steps now add up to 0.16 s, just past the 0.15 s run. The exact comparison below holds
  // only if the last frame writes the target itself and does not overshoot.
  Step(1, 0.06f);
  EXPECT_FALSE(mask->enabled());
  EXPECT_EQ(Floats(mask), (std::vector<float>{670.0f / 1280, 300.0f / 720, 100.0f / 1280, 50.0f / 720}));
}

TEST_F(EffectWidgetsTest, HollowMaskWithoutScreenSizeOrMaterialAppliesNothing) {
  // No material shipped.
  FixedScreenMask* mask = MakeMask();
  mask->Set(0, 0, 10, 10, 0);
  EXPECT_TRUE(mConsole->Contains("UIHollowMask: no material Shaders/MaskHollow.mat")) << mConsole->Dump();
  EXPECT_EQ(mImage->material.get(), nullptr);
  // Screen size 0: the layer manager's without a UI root.
  ShipMaterial();
  // Forgets the missing-material message, so that the count below covers the second mask alone.
  mConsole->Clear();
  UIHollowMask* real = MakeMask<UIHollowMask>();
  real->Set(0, 0, 10, 10, 0);
  real->Play();
  // One message comes from Set and one from Play. The material can be loaded by now, so the size
  // of 0 is what keeps the image and the mask without one.
  EXPECT_EQ(mConsole->Count("UIHollowMask: the UI screen size is 0"), 2) << mConsole->Dump();
  EXPECT_EQ(mImage->material.get(), nullptr);
  EXPECT_EQ(real->material(), nullptr);

  // With the layer manager bound to the scene's UI root, its screen size is the one used.
  auto* layers = AppFacade::Instance()->AddManager<LayerManager>();
  layers->Initialize();
  // The expected fractions are computed from whatever size the manager reports, so this part does
  // not depend on a particular screen.
  const Vector2 size = layers->ScreenSize();
  ASSERT_GT(size.x, 0);
  ASSERT_GT(size.y, 0);
  UIHollowMask* bound = MakeMask<UIHollowMask>();
  bound->Set(0, 0, 100, 100, 1);
  EXPECT_EQ(Floats(bound), (std::vector<float>{0.5f, 1.0f, 50.0f / size.x, 50.0f / size.y}));
}

class ParticleAnimationTest : public EffectWidgetsTest {
 protected:
  // Builds burst > a > b with a particle system on a and on b. The half scale on b shows whether
  // each object's own original scale is kept, and b being inactive shows whether the search
  // includes inactive children.
  UIParticleAnimation* Make(SceneObject** out) {
    SceneObject* o = SceneObject::Create("burst");
    SceneObject* a = SceneObject::Create("a", o->transform());
    SceneObject* b = SceneObject::Create("b", a->transform());
    a->AddComponent<ParticleSystem>();
    b->AddComponent<ParticleSystem>();
    b->transform()->setLocalScale({0.5f, 0.5f, 0.5f});
    b->SetActive(false);  // collected all the same
    *out = o;
    return o->AddComponent<UIParticleAnimation>();
  }
};

TEST_F(ParticleAnimationTest, HidesAfterItsDurationReportsItAndPlaysAgain) {
  SceneObject* o = nullptr;
  UIParticleAnimation* anim = Make(&o);
  std::vector<SceneObject*> done;
  anim->onComplete = [&](SceneObject* s) {
    EXPECT_FALSE(s->activeSelf());  // hidden first
    done.push_back(s);
  };
  // After three quarter-second steps, 0.75 s, the object is still shown; the fourth brings the
  // total to 1 s and hides it.
  Step(3, 0.25f);
  EXPECT_TRUE(o->activeSelf());
  Step(1, 0.25f);
  EXPECT_FALSE(o->activeSelf());
  EXPECT_EQ(done, std::vector<SceneObject*>{o});
  // Play has to activate the object again as well as restart the time, since the object was hidden
  // when the first run ended.
  anim->Play();
  Step(3, 0.25f);  // the timer started again
  EXPECT_TRUE(o->activeSelf());
  Step(1, 0.25f);
  EXPECT_FALSE(o->activeSelf());
  EXPECT_EQ(done.size(), 2u);
}

TEST_F(ParticleAnimationTest, LoopingNeverHidesAndScalesApplyToTheOriginalScales) {
  SceneObject* o = nullptr;
  UIParticleAnimation* anim = Make(&o);
  anim->isLoop = true;
  int calls = 0;
  anim->onComplete = [&](SceneObject*) { ++calls; };
  // The factor is not remembered for later either: a still has scale 1 after the systems have been
  // collected.
  anim->SetScale(3);  // nothing collected yet: nothing scaled
  Step(20, 0.25f);
  EXPECT_TRUE(o->activeSelf());
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(anim->enabled());  // its timer turned itself off
  ASSERT_EQ(anim->systemCount(), 2);
  Transform* a = o->transform()->Find("a");
  Transform* b = a->Find("b");
  EXPECT_EQ(a->localScale(), Vector3(1, 1, 1));
  struct Case {
    float scale, a, b;
  };
  // The factors run 2, 1, 0.5 so that compounding would show: multiplied onto the current scale,
  // the last row would leave a at 2 * 1 * 0.5 = 1 instead of 0.5.
  for (const Case c : {Case{2, 2, 1}, Case{1, 1, 0.5f}, Case{0.5f, 0.5f, 0.25f}}) {
    anim->SetScale(c.scale);
    EXPECT_EQ(a->localScale(), Vector3(c.a, c.a, c.a)) << c.scale;
    EXPECT_EQ(b->localScale(), Vector3(c.b, c.b, c.b)) << c.scale;
  }
}

TEST_F(ParticleAnimationTest, ScriptsSetTheWidgetsAndGetTheHiddenObjectBack) {
  SceneObject* o = nullptr;
  Make(&o);
  SceneObject* label = SceneObject::Create("typed", nullptr, true);
  label->AddComponent<Text>()->text = "Go...";
  auto* typewriter = label->AddComponent<UITextAnimation>();
  // The script leaves its results in the globals hidden and debug_visible, because its locals are
  // out of reach for the C++ checks once the chunk has ended.
  ASSERT_TRUE(mLua->state()->DoString(R"(
    local anim = SceneObject.Find("burst"):GetComponent(UIParticleAnimation)
    anim.duration = 0.5
    anim.onComplete = function(go) hidden = go.name .. " " .. tostring(go.activeSelf) end
    local t = SceneObject.Find("typed"):GetComponent(UITextAnimation)
    t.count = 3
    t.time = 0.25
    debug_visible = UIDebug ~= nil or UIGradientText ~= nil or UISpacingText ~= nil
  )")) << mConsole->Dump();
  EXPECT_EQ(typewriter->count, 3);
  // Two steps make 0.5 s, which completes the particle duration and gives the typewriter two
  // reveals: "Go." and then "Go..".
  Step(2, 0.25f);
  LuaState* lua = mLua->state();
  lua_getglobal(lua->L(), "hidden");
  EXPECT_STREQ(lua_tostring(lua->L(), -1), "burst false");
  lua_getglobal(lua->L(), "debug_visible");
  EXPECT_FALSE(lua_toboolean(lua->L(), -1));  // hidden classes stay off the surface
  // Takes off both globals pushed above, so the script state's stack is left as it was found.
  lua_pop(lua->L(), 2);
  EXPECT_EQ(label->GetComponent<Text>()->text, "Go..");  // two steps
}

TEST_F(EffectWidgetsTest, DebugLogKeepsTwentyOneLinesAndDrawsThemTwiceInRed) {
  for (int i = 0; i < 25; ++i) UIDebug::Log("line " + std::to_string(i));
  std::vector<std::string> lines = UIDebug::Lines();
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines.front(), "line 4");
  EXPECT_EQ(lines.back(), "line 24");
  UIDebug::Log("");  // nothing
  UIDebug::Log(std::vector<std::string>{"a", "b\nc", "3"});
  lines = UIDebug::Lines();
  EXPECT_EQ(lines.back(), "a, b\nc, 3");
  EXPECT_EQ(lines.front(), "line 5");
  SceneObject* instance = SceneObject::Find("UIDebug");
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->GetComponent<UIDebug>(), UIDebug::Instance());

  Step();
  int red = 0;
  // The starting values lie beyond what a frame should contain, so the first red vertex replaces
  // both.
  float top = 0, bottom = 1e9f;
  for (const DrawItem& d : Engine::Instance()->System<RenderSystem>().nullBackend()->drawList())
    if (d.name == "GUI")
      for (const DrawVertex& v : d.quads)
        if (v.color == Color(1, 0, 0, 1)) {
          ++red;
          top = std::max(top, v.position.y);
          bottom = std::min(bottom, v.position.y);
        }
  // 21 lines, each drawn twice with four vertices a quad, make 168 even at one glyph a line. These
  // lines have several glyphs each, so the count must be higher.
  EXPECT_GT(red, 21 * 2 * 4);
  // 21 lines 17 units apart from 5 below the top (4 for the second copy).
  const float height =
      static_cast<float>(Engine::Instance()->System<RenderSystem>().nullBackend()->lastFrame().screenHeight);
  // y grows upward in the draw list, so distances from the top edge are subtracted from the frame
  // height.
  EXPECT_LE(top, height - 4 + 0.01f);
  // (The joined line keeps its line feed: a second row, cut to its 22-unit rect by the clip.)
  EXPECT_GT(bottom, height - 5 - 20 * 17 - 22 - 16);

  // The lines outlive the instance; the next line makes a new one.
  Engine::Instance()->Destroy(instance);
  Step();
  EXPECT_EQ(UIDebug::Instance(), nullptr);
  EXPECT_EQ(UIDebug::Lines().size(), 21u);
  UIDebug::Log("again");
  EXPECT_NE(UIDebug::Instance(), nullptr);
  UIDebug::Clear();
  EXPECT_TRUE(UIDebug::Lines().empty());
}

}  // namespace
}  // namespace skiff::shell
