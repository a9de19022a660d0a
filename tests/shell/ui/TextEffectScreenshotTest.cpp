// The text effects and the debug log as the software renderer draws them,
// against reference images in tests/fixtures/screenshots.
#include <fstream>
#include <memory>

#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "shell/app/ShellTypes.h"
#include "shell/core/AppFacade.h"
#include "shell/ui/UIGradientText.h"
#include "shell/ui/UISpacingText.h"
#include "shell/util/UIDebug.h"
#include "tests/support/Screenshot.h"

namespace skiff::shell {
namespace {

// With the shell's types, as every test of this program has them, and
// without its start-up (whose splash would draw too).
class TextEffectScreenshotTest : public test::ScreenshotTest {
 protected:
  // Replaces the type registration of the base fixture, so that the shell's components can be
  // added to scene objects.
  void RegisterTypes() override { RegisterShell(); }
  void SetUp() override {
    ScreenshotTest::SetUp();
    DestroyImmediate(SceneObject::Find("Main"));
    SetScreen(240, 160);
    canvas = SceneObject::Create("Canvas", nullptr, true);
    canvas->AddComponent<Canvas>();
    UIDebug::Clear();
    // Opened at the end of the file, so tellg gives the size; seekg then goes back before the
    // read.
    std::ifstream in("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", std::ios::binary | std::ios::ate);
    // Without the font file the pointer stays null and the test that needs it skips itself. The
    // early return leaves out whatever follows, so setup that all tests need belongs above this
    // line.
    if (!in) return;
    std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    font = std::make_unique<Font>(std::move(bytes), "cjk", 0);
  }
  void TearDown() override {
    UIDebug::Clear();
    ScreenshotTest::TearDown();
    AppFacade::Instance()->Reset();
  }
  Text* Label(const std::string& s, Rect r, TextAnchor a, int size) {
    SceneObject* o = SceneObject::Create("Label", canvas->transform(), true);
    RectTransform* rt = o->rectTransform();
    // With both anchors and the pivot at the lower left corner, r is simply a rectangle measured
    // from the canvas's lower left.
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setPivot({0, 0});
    rt->setAnchoredPosition(r.min());
    rt->setSizeDelta(r.size());
    auto* t = o->AddComponent<Text>();
    t->font = font.get();
    t->text = s;
    t->alignment = a;
    t->fontSize = size;
    return t;
  }
  void Gradient(Text* t) {
    auto* g = t->gameObject()->AddComponent<UIGradientText>();
    g->topColor = {1, 0.9f, 0.2f, 1};
    g->bottomColor = {0.9f, 0.1f, 0.1f, 1};
  }
  void Spacing(Text* t, float s) { t->gameObject()->AddComponent<UISpacingText>()->Spacing = s; }
  void ClearLabels() {
    // The destruction is carried out by the Step below; without it the old labels would still be
    // in the next picture.
    for (Text* t : canvas->GetComponentsInChildren<Text>()) Engine::Instance()->Destroy(t->gameObject());
    Step();
  }
  SceneObject* canvas = nullptr;
  // The labels hold this as a raw pointer, so it has to live as long as they do. As a fixture
  // member it is released only after TearDown has run.
  std::unique_ptr<Font> font;
};

TEST_F(TextEffectScreenshotTest, GradientSpacingAndBoth) {
  if (!font) GTEST_SKIP() << "no CJK font: tools/bootstrap installs fonts-wqy-microhei";
  Gradient(Label("Skiff 渐变", {0, 0, 240, 160}, TextAnchor::MiddleCenter, 36));
  EXPECT_TRUE(test::MatchesReference(Shot(), "text_gradient"));
  ClearLabels();

  // Left, centre and right; one line above, two below. A guide line marks
  // each column's alignment edge.
  const TextAnchor anchors[3] = {TextAnchor::UpperLeft, TextAnchor::UpperCenter, TextAnchor::UpperRight};
  // Three columns of 80 fill the 240 wide screen, at x = 0, 80 and 160. In each, the single line
  // sits in y 110 to 150 and the pair in y 10 to 100, so the samples do not overlap.
  for (int i = 0; i < 3; ++i) {
    const float x = 80.0f * static_cast<float>(i);
    Spacing(Label("abc", {x, 110, 80, 40}, anchors[i], 18), 6);
    Spacing(Label("abc\nde", {x, 10, 80, 90}, anchors[i], 18), 6);
  }
  EXPECT_TRUE(test::MatchesReference(Shot(), "text_spacing"));
  ClearLabels();

  // One label carries both effects, with the gradient added before the spacing.
  Text* both = Label("Skiff", {0, 0, 240, 160}, TextAnchor::MiddleCenter, 36);
  Gradient(both);
  Spacing(both, 8);
  EXPECT_TRUE(test::MatchesReference(Shot(), "text_gradient_spacing"));
}

TEST_F(TextEffectScreenshotTest, DebugLogLinesDrawnByTheGui) {
  for (int i = 0; i < 25; ++i) UIDebug::Log("log line " + std::to_string(i));
  Step();
  EXPECT_TRUE(test::MatchesReference(Shot(), "ui_debug"));
}

}  // namespace
}  // namespace skiff::shell
