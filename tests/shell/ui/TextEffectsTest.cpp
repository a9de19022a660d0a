// UIGradientText, UISpacingText and UITextAnimation.
#include <fstream>
#include <memory>

#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "shell/ui/UIGradientText.h"
#include "shell/ui/UISpacingText.h"
#include "shell/ui/UITextAnimation.h"
#include "tests/support/ShellFixture.h"

namespace skiff::shell {
namespace {

using H = UISpacingText::HorizontalAligmentType;

// Most tests here call ModifyMesh directly on a mesh built by hand, which needs no canvas, font or
// layout and gives positions that can be compared exactly.
class TextEffectsTest : public test::ShellTest {
 protected:
  // A label of `text` whose mesh is one quad a code point, each 1 wide at
  // x = 10 * its index (so moves are easy to read).
  Text* Label(const std::string& text, TextAnchor alignment) {
    SceneObject* o = SceneObject::Create("label", nullptr, true);
    Text* t = o->AddComponent<Text>();
    t->text = text;
    t->alignment = alignment;
    return t;
  }
  static void FillQuads(MeshBuilder& mesh, int quads) {
    for (int q = 0; q < quads; ++q) {
      const float x = 10.0f * static_cast<float>(q);
      // A colour that no gradient in these tests produces, so a vertex that was left untouched is
      // easy to tell.
      const Color32 c{9, 9, 9, 9};
      const UIVertex quad[4] = {
          {{x, 1, 0}, c, {0, 1}}, {{x + 1, 1, 0}, c, {1, 1}}, {{x + 1, 0, 0}, c, {1, 0}}, {{x, 0, 0}, c, {0, 0}}};
      mesh.AddUIVertexQuad(quad);
    }
  }
  // How far each character's stream vertices moved from where FillQuads put
  // them; NaN when its six vertices disagree.
  static std::vector<float> Moves(const MeshBuilder& mesh) {
    std::vector<UIVertex> s;
    mesh.GetUIVertexStream(s);
    std::vector<float> out;
    // Six stream vertices make one character; an incomplete group at the end is ignored.
    for (size_t q = 0; q * 6 + 5 < s.size(); ++q) {
      const float base = 10.0f * static_cast<float>(q);
      const float left = s[q * 6].position.x - base;
      bool same = true;
      // Stream corners: top-left, top-right, bottom-right twice, bottom-left, top-left.
      for (size_t i = 0; i < 6; ++i) {
        // Corners 1 to 3 are the right-hand side of the quad, one unit to the right of corner 0.
        const float want = s[q * 6].position.x + (i >= 1 && i <= 3 ? 1.0f : 0.0f);
        same &= std::abs(s[q * 6 + i].position.x - want) < 1e-4f;
      }
      // NaN compares unequal to everything, itself included, so a torn character fails the
      // comparison whatever was expected.
      out.push_back(same ? left : std::nanf(""));
    }
    return out;
  }
};

// With a spacing of 2, the character at index i of a line moves by 2 * i, less a shift for the
// alignment. In the two-line text "abc" has two gaps: it shifts back by 4 when right-aligned and
// by 2 when centred, giving -4, -2, 0 and -2, 0, 2. A text of one line counts its full length
// instead, so "abc" shifts by 3 * 2 = 6 on the right and by 3 in the centre.
TEST_F(TextEffectsTest, SpacingFollowsTheAlignmentOfEachLine) {
  struct Case {
    const char* text;
    TextAnchor alignment;
    std::vector<float> moves;  // per code point, line feeds included
  };
  // Lines of 3 and 2 characters (the line feed is character 3); then one line of 3.
  const Case cases[] = {
      {"abc\nde", TextAnchor::UpperLeft, {0, 2, 4, 6, 0, 2}},
      {"abc\nde", TextAnchor::MiddleCenter, {-2, 0, 2, 4, -1, 1}},
      {"abc\nde", TextAnchor::LowerRight, {-4, -2, 0, 2, -2, 0}},
      {"abc", TextAnchor::UpperCenter, {-3, -1, 1}},
      {"abc", TextAnchor::MiddleRight, {-6, -4, -2}},
      {"abc", TextAnchor::LowerLeft, {0, 2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " alignment " + std::to_string(static_cast<int>(c.alignment)));
    Text* label = Label(c.text, c.alignment);
    auto* spacing = label->gameObject()->AddComponent<UISpacingText>();
    spacing->Spacing = 2;
    MeshBuilder mesh;
    // The line feed has a quad of its own, so "abc\nde" needs six quads. Leaving it out would put
    // every later line one character off.
    FillQuads(mesh, static_cast<int>(c.moves.size()));
    spacing->ModifyMesh(mesh);
    EXPECT_EQ(Moves(mesh), c.moves);
  }
}

TEST_F(TextEffectsTest, SpacingAfterAGradientMovesEachVertexOfItsOwnCharacter) {
  Text* label = Label("ab\n加载", TextAnchor::UpperLeft);
  auto* gradient = label->gameObject()->AddComponent<UIGradientText>();
  gradient->topColor = {1, 0, 0, 1};
  gradient->bottomColor = {0, 0, 1, 0.5f};
  auto* spacing = label->gameObject()->AddComponent<UISpacingText>();
  spacing->Spacing = 3;
  MeshBuilder mesh;
  // Five code points, although the text takes nine bytes in UTF-8; stepping through bytes would
  // move the wrong quads on the second line.
  FillQuads(mesh, 5);
  gradient->ModifyMesh(mesh);
  ASSERT_EQ(mesh.currentVertCount(), 30);  // a plain stream now: six vertices a character
  spacing->ModifyMesh(mesh);
  EXPECT_EQ(Moves(mesh), (std::vector<float>{0, 3, 6, 0, 3}));
  std::vector<UIVertex> s;
  mesh.GetUIVertexStream(s);
  for (size_t i = 0; i < s.size(); ++i) {
    // Corners 0, 1 and 5 of each group of six lie on the upper edge.
    const bool top = i % 6 == 0 || i % 6 == 1 || i % 6 == 5;
    // The alpha of 0.5 is 127.5 out of 255 and is rounded up to 128.
    EXPECT_EQ(s[i].color, top ? Color32(255, 0, 0, 255) : Color32(0, 0, 255, 128)) << i;
    EXPECT_FLOAT_EQ(s[i].position.y, top ? 1.0f : 0.0f) << i;
  }
}

TEST_F(TextEffectsTest, SpacingWithoutALabelSaysSoAndLeavesTheMesh) {
  SceneObject* o = SceneObject::Create("bare", nullptr, true);
  auto* spacing = o->AddComponent<UISpacingText>();
  MeshBuilder mesh;
  FillQuads(mesh, 2);
  // The spacing needs the label's text to find the line breaks, so without a Text component it can
  // only report that and return.
  spacing->ModifyMesh(mesh);
  EXPECT_TRUE(mConsole->Contains("Missing Text component")) << mConsole->Dump();
  EXPECT_EQ(Moves(mesh), (std::vector<float>{0, 0}));
  // Disabled, it does nothing at all.
  mConsole->Clear();
  spacing->setEnabled(false);
  spacing->ModifyMesh(mesh);
  EXPECT_FALSE(mConsole->Contains("Missing Text component"));
}

TEST_F(TextEffectsTest, LineRangesCoverSixVerticesACharacter) {
  const UISpacingText::Line line(12, 3);
  EXPECT_EQ(line.StartVertexIndex(), 12);
  // The end index is inclusive: three characters from vertex 12 take 18 vertices, 12 to 29.
  EXPECT_EQ(line.EndVertexIndex(), 29);
  EXPECT_EQ(line.VertexCount(), 18);
}

// A font covering Chinese, from the Debian package tools/bootstrap installs.
std::unique_ptr<Font> CjkFont() {
  // Opened at the end so that tellg gives the size. A null result tells the caller to skip its
  // test, as the font is optional on a machine.
  std::ifstream in("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", std::ios::binary | std::ios::ate);
  if (!in) return nullptr;
  std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return std::make_unique<Font>(std::move(bytes), "cjk", 0);
}

TEST_F(TextEffectsTest, AGradientLabelOfTwoCharactersHasTwelveVerticesColouredTopAndBottom) {
  std::unique_ptr<Font> font = CjkFont();
  if (!font) GTEST_SKIP() << "no CJK font: tools/bootstrap installs fonts-wqy-microhei";
  Canvas* canvas = SceneObject::Create("Canvas", nullptr, true)->AddComponent<Canvas>();
  SceneObject* o = SceneObject::Create("label", canvas->transform(), true);
  o->rectTransform()->setSizeDelta({200, 50});
  Text* label = o->AddComponent<Text>();
  label->font = font.get();
  label->text = "Hi";
  label->color = {0, 1, 0, 0.25f};  // replaced entirely
  o->AddComponent<UIGradientText>();
  Step();
  MeshBuilder mesh;
  // Here the gradient is applied by the label's own mesh building and not by a direct call as in
  // the tests above.
  label->BuildMesh(mesh, *canvas);
  ASSERT_EQ(mesh.currentVertCount(), 12);
  std::vector<UIVertex> s;
  mesh.GetUIVertexStream(s);
  ASSERT_EQ(s.size(), 12u);
  for (size_t i = 0; i < s.size(); ++i) {
    const bool top = i % 6 == 0 || i % 6 == 1 || i % 6 == 5;
    // These are the gradient's defaults, opaque white at the top and opaque black at the bottom.
    // Neither the label's green nor its alpha of 0.25 is left.
    EXPECT_EQ(s[i].color, top ? Color32(255, 255, 255, 255) : Color32(0, 0, 0, 255)) << i;
  }
  EXPECT_GT(s[0].position.y, s[2].position.y);  // the top corners are the upper ones
}

// The last count characters are animated and the text before them stays; 0 stands for the whole
// text. After the full text the tail is hidden for one step, so "Load..." with count 3 repeats
// every four steps: "Load.", "Load..", "Load...", "Load".
TEST_F(TextEffectsTest, TheTypewriterRevealsTheTailOneCodePointAStep) {
  struct Case {
    const char* text;
    int count;
    std::vector<std::string> shown;  // after each 0.5 s
  };
  const Case cases[] = {
      {"Load...", 3, {"Load.", "Load..", "Load...", "Load", "Load."}},
      {"abcd", 0, {"a", "ab", "abc", "abcd", "", "a"}},
      {"加载中", 0, {"加", "加载", "加载中", "", "加"}},
      {"ab", 5, {"a", "ab", "", "a"}},  // count past the text: the whole text
      {"ab", -1, {"ab", "ab"}},         // below 0: none animated
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + std::string(" count ") + std::to_string(c.count));
    Text* label = Label(c.text, TextAnchor::UpperLeft);
    auto* anim = label->gameObject()->AddComponent<UITextAnimation>();
    anim->count = c.count;
    anim->time = 0.5f;
    // Half of the 0.5 s interval. Each pass of the loop below adds the other half, checks the new
    // text and moves on to the middle of the next interval.
    Step(1, 0.25f);
    EXPECT_EQ(label->text, c.text);  // the whole text until the first step
    for (const std::string& want : c.shown) {
      Step(1, 0.25f);
      EXPECT_EQ(label->text, want);
      Step(1, 0.25f);
    }
    Engine::Instance()->Destroy(label->gameObject());
  }
}

}  // namespace
}  // namespace skiff::shell
