// The controls in their states as the software renderer draws them, against
// reference images in tests/fixtures/screenshots (made once by this code
// and checked by eye).
#include <fstream>
#include <memory>

#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "tests/support/Screenshot.h"

namespace skiff {
namespace {

// Puts an overlay canvas on a 240 x 160 screen and offers helpers that place images and labels by
// screen pixels from the bottom-left. The tests set up the controls, take a shot, check a few
// pixels and states directly, and then compare the whole picture with its reference. The direct
// checks tell which part is wrong when the picture differs.
class ControlsScreenshotTest : public test::ScreenshotTest {
 protected:
  void SetUp() override {
    ScreenshotTest::SetUp();
    SetScreen(240, 160);
    canvas = SceneObject::Create("Canvas", nullptr, true);
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
  }
  // An image over `r` (screen pixels, origin bottom-left) under `parent`.
  Image* Place(const std::string& name, Rect r, Color c, Transform* parent = nullptr) {
    SceneObject* o = SceneObject::Create(name, parent ? parent : canvas->transform(), true);
    RectTransform* rt = o->rectTransform();
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setPivot({0, 0});
    rt->setSizeDelta(r.size());
    // Set in screen pixels, not relative to the parent, so that nested parts such as a check mark
    // can be given the same coordinates as their box. It comes after the pivot and anchors, which
    // decide what the position refers to.
    rt->setPosition({r.x, r.y, 0});
    Image* img = o->AddComponent<Image>();
    img->color = c;
    return img;
  }
  Text* Label(const std::string& s, Transform* parent, Rect r) {
    Text* t = SceneObject::Create("Label", parent, true)->AddComponent<Text>();
    RectTransform* rt = t->rectTransform();
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setPivot({0, 0});
    rt->setSizeDelta(r.size());
    rt->setPosition({r.x, r.y, 0});
    // The label only borrows the fixture's font, which is null until NeedFont has succeeded; tests
    // with labels call that first.
    t->font = font.get();
    t->fontSize = 14;
    t->alignment = TextAnchor::MiddleLeft;
    t->raycastTarget = false;
    t->text = s;
    return t;
  }
  // Loads the first of the listed fonts that opens and keeps it in the fixture. It returns false
  // when there is none, and the calling test then skips itself.
  bool NeedFont() {
    for (const char* path :
         {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"}) {
      // Opened at the end, so that tellg gives the file's size; the read position has to go back
      // to 0 before the bytes are read.
      std::ifstream in(path, std::ios::binary | std::ios::ate);
      if (!in) continue;
      std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
      in.seekg(0);
      in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      font = std::make_unique<Font>(std::move(bytes), "cjk", 0);
      return true;
    }
    return false;
  }
  // Takes y from the bottom, as the canvas does, while the image's rows count from the top: y 125
  // on the 160-high screen is row 160 - 1 - 125 = 34.
  uint32_t At(const FrameImage& img, int x, int y) { return img.At(x, img.height - 1 - y); }
  static InputSystem& In() { return Engine::Instance()->System<InputSystem>(); }

  SceneObject* canvas = nullptr;
  std::unique_ptr<Font> font;
};

TEST_F(ControlsScreenshotTest, ButtonsInTheirFourStatesTogglesAndASlider) {
  const Color base{1, 1, 1, 1};  // the tints alone show
  Button* buttons[4];
  for (int i = 0; i < 4; ++i) {
    buttons[i] =
        Place("Button" + std::to_string(i), {10.0f + 56 * i, 110, 50, 30}, base)->gameObject()->AddComponent<Button>();
    buttons[i]->normalColor = {0.3f, 0.5f, 0.9f, 1};
    buttons[i]->highlightedColor = {0.5f, 0.7f, 1, 1};
    buttons[i]->pressedColor = {0.1f, 0.2f, 0.5f, 1};
    buttons[i]->disabledColor = {0.4f, 0.4f, 0.4f, 0.5f};
  }
  buttons[3]->setInteractable(false);
  // Two toggles: off, then on (the check mark shows).
  for (int i = 0; i < 2; ++i) {
    Image* box = Place("Toggle" + std::to_string(i), {10.0f + 40 * i, 60, 30, 30}, {0.9f, 0.9f, 0.9f, 1});
    auto* t = box->gameObject()->AddComponent<Toggle>();
    t->graphic = Place("Check", {16.0f + 40 * i, 66, 18, 18}, {0.1f, 0.7f, 0.2f, 1}, box->transform());
    t->SetIsOnWithoutNotify(i == 1);
  }
  // A slider at 0.3: the track, the fill up to the value, the handle on it.
  Image* track = Place("Slider", {100, 70, 130, 10}, {0.25f, 0.25f, 0.25f, 1});
  auto* s = track->gameObject()->AddComponent<Slider>();
  Image* fill = Place("Fill", {100, 70, 0, 10}, {0.9f, 0.6f, 0.1f, 1}, track->transform());
  // Anchored along the whole left edge of the track with a size delta of zero, the fill is as high
  // as the track and has no width of its own, so the width seen in the shot comes from the slider.
  fill->rectTransform()->setAnchorMax({0, 1});
  fill->rectTransform()->setSizeDelta({0, 0});
  fill->rectTransform()->setAnchoredPosition({0, 0});
  Image* handle = Place("Handle", {100, 65, 8, 20}, {1, 1, 1, 1}, track->transform());
  // The middle of the handle, not its corner, has to sit on the value: 100 + 0.3 * 130 = 139.
  // Being 8 wide, it covers 135 to 143.
  handle->rectTransform()->setPivot({0.5f, 0.5f});
  handle->rectTransform()->setAnchoredPosition({0, 0});
  s->fillRect = fill->rectTransform();
  s->handleRect = handle->rectTransform();
  s->setTargetGraphic(handle);
  s->normalColor = {0.85f, 0.85f, 0.85f, 1};
  s->setValue(0.3f);

  // This picture is not used; it runs the canvas once before the pointers arrive.
  Shot();
  // Each button is 50 wide and starts 56 after the one before, so the second spans 66 to 116 and
  // its middle is 10 + 56 + 25 = 91.
  In().Move({10 + 56 + 25, 125});           // the mouse over the second
  In().Press({10 + 112 + 25, 125}, -1, 0);  // a finger holds the third
  const FrameImage& img = Shot();
  EXPECT_EQ(buttons[0]->currentSelectionState(), SelectionState::Normal);
  EXPECT_EQ(buttons[1]->currentSelectionState(), SelectionState::Highlighted);
  EXPECT_EQ(buttons[2]->currentSelectionState(), SelectionState::Pressed);
  EXPECT_EQ(buttons[3]->currentSelectionState(), SelectionState::Disabled);
  // The colours are packed as red, green, blue, alpha from the high byte down. The white image
  // shows the button's tint unchanged: 0.3, 0.5 and 0.9 of 255 round to 4d, 80 and e6.
  EXPECT_EQ(At(img, 35, 125), 0x4d80e6ffu);   // normal
  EXPECT_EQ(At(img, 148, 125), 0x1a3380ffu);  // pressed
  EXPECT_EQ(At(img, 25, 75), 0xe6e6e6ffu) << "the toggle that is off shows no check";
  EXPECT_EQ(At(img, 65, 75), 0x1ab333ffu);
  EXPECT_EQ(At(img, 120, 75), 0xe6991affu) << "filled to 0.3 of 130";
  EXPECT_EQ(At(img, 139, 75), 0xd9d9d9ffu) << "the handle at the value, white in the slider's tint";
  // Right of the handle the bare track shows: 0.25 of 255 rounds to 40 in hexadecimal.
  EXPECT_EQ(At(img, 200, 75), 0x404040ffu);
  EXPECT_TRUE(test::MatchesReference(img, "ui_controls_states"));
}

TEST_F(ControlsScreenshotTest, InputFieldsAndAnOpenDropdown) {
  if (!NeedFont()) GTEST_SKIP() << "no CJK font: tools/bootstrap installs fonts-wqy-microhei";
  const Color field{0.95f, 0.95f, 0.85f, 1};
  // Builds a field whose text and hint share one rectangle, starting 4 pixels in from the left and
  // ending at the field's right edge (14 + 96 = 110).
  auto makeField = [&](const char* name, float y) {
    Image* bg = Place(name, {10, y, 100, 24}, field);
    auto* f = bg->gameObject()->AddComponent<InputField>();
    f->textComponent = Label("", bg->transform(), {14, y, 96, 24});
    f->textComponent->color = {0, 0, 0, 1};
    Text* hint = Label("Name...", bg->transform(), {14, y, 96, 24});
    hint->color = {0.5f, 0.5f, 0.5f, 1};
    f->placeholder = hint;
    return f;
  };
  makeField("Empty", 126);
  InputField* named = makeField("Named", 96);
  named->setText("Ann 李");
  InputField* secret = makeField("Secret", 66);
  secret->setContentType(ContentType::Password);
  secret->setText("hunter2");

  // A dropdown with its list open below it.
  Image* box = Place("Dropdown", {130, 126, 100, 24}, {0.8f, 0.85f, 1, 1});
  auto* d = box->gameObject()->AddComponent<Dropdown>();
  d->captionText = Label("", box->transform(), {134, 126, 96, 24});
  d->captionText->color = {0, 0, 0, 1};
  // The list hangs directly under the box, its top at 54 + 72 = 126, and is high enough for three
  // rows of 24, one for each option. The item template fills the topmost row.
  Image* tpl = Place("Template", {130, 54, 100, 72}, {0.3f, 0.3f, 0.35f, 1}, box->transform());
  Image* item = Place("Item", {130, 102, 100, 24}, {0.3f, 0.3f, 0.35f, 1}, tpl->transform());
  auto* di = item->gameObject()->AddComponent<DropdownItem>();
  di->toggle = item->gameObject()->AddComponent<Toggle>();
  di->toggle->normalColor = {0.3f, 0.3f, 0.35f, 1};
  di->toggle->graphic = Place("Check", {132, 110, 8, 8}, {1, 0.8f, 0.2f, 1}, item->transform());
  di->text = Label("", item->transform(), {144, 102, 86, 24});
  // Switched off once its parts are built, so that the picture shows the list that Show opens and
  // not the template as well.
  tpl->gameObject()->SetActive(false);
  d->listTemplate = tpl->rectTransform();
  d->AddOptions({"Sword", "Shield", "Bow"});
  d->setValue(1);
  d->Show();
  const FrameImage& img = Shot();
  ASSERT_TRUE(d->IsExpanded());
  // The field keeps the real text, while its label gets one star for each of the seven characters.
  EXPECT_EQ(secret->textComponent->text, "*******");
  EXPECT_TRUE(test::MatchesReference(img, "ui_controls_text"));
}

TEST_F(ControlsScreenshotTest, AFocusedFieldShowsItsSelectionThenACaretBlinkingOnUnscaledTime) {
  if (!NeedFont()) GTEST_SKIP() << "no CJK font: tools/bootstrap installs fonts-wqy-microhei";
  Image* bg = Place("Field", {10, 60, 140, 30}, {0.95f, 0.95f, 0.85f, 1});
  auto* f = bg->gameObject()->AddComponent<InputField>();
  f->textComponent = Label("", bg->transform(), {14, 60, 132, 30});
  f->textComponent->color = {0, 0, 0, 1};
  f->caretColor = {0.9f, 0.1f, 0.1f, 1};  // no glyph is red
  f->caretWidth = 2;
  f->caretBlinkRate = 1;
  f->selectionColor = {0.6f, 0.8f, 1, 1};
  f->setText("Ann");
  Shot();
  EXPECT_EQ(f->caret(), nullptr) << "nothing is made for a field never focused";

  // A tap focuses it with the whole text selected: highlighted under the
  // glyphs, from the text's start to its end.
  In().Tap({80, 75});
  // The tap gets two frames to be handled before the focus is checked.
  Step(2);
  ASSERT_TRUE(f->isFocused());
  const FrameImage& selected = Shot();
  ASSERT_NE(f->caret(), nullptr);
  ASSERT_EQ(f->caret()->quads().size(), 1u);
  const Rect hl = f->caret()->quads()[0].rect;  // the label's local units: pixels from (14, 60)
  EXPECT_FLOAT_EQ(hl.x, 0);
  EXPECT_NEAR(hl.width, f->textComponent->preferredWidth(), 0.5f);
  // One pixel in from the highlight's left and bottom edges, where no glyph reaches. The selection
  // colour 0.6, 0.8, 1 becomes 99, cc, ff.
  EXPECT_EQ(At(selected, 15, static_cast<int>(60 + hl.y + 1)), 0x99ccffffu) << "below the baseline, left";
  // Two pixels beyond the highlight must match a spot near the field's right end, which is plain
  // background.
  EXPECT_EQ(At(selected, static_cast<int>(14 + hl.width + 2), 75), At(selected, 145, 85)) << "past the text";
  EXPECT_TRUE(test::MatchesReference(selected, "ui_input_selection"));

  // The caret at the end, then blinking: on for half a second, off for
  // half, on unscaled time (a paused game still blinks).
  f->setCaretPosition(3);
  const FrameImage& caret = Shot();
  ASSERT_EQ(f->caret()->quads().size(), 1u);
  const Rect c = f->caret()->quads()[0].rect;
  // Position 3 is after the last letter of "Ann", so the caret stands where the highlight of the
  // whole text ended.
  EXPECT_NEAR(c.x, hl.width, 0.5f);
  EXPECT_FLOAT_EQ(c.width, 2);
  EXPECT_EQ(At(caret, static_cast<int>(14 + c.x), 75), 0xe61a1affu);
  EXPECT_TRUE(test::MatchesReference(caret, "ui_input_caret"));
  Time::setTimeScale(0);
  // Starts at 1 for the frame of the shot, in which the caret was showing. The loop then lengthens
  // the last stretch, or opens a new one when the caret appears or disappears.
  std::vector<int> runs{1};  // frames in each on or off stretch, from the shot on
  bool on = true;
  for (int i = 0; i < 150; ++i) {
    Step();
    const bool now = !f->caret()->quads().empty();
    if (now == on) {
      ++runs.back();
    } else {
      runs.push_back(1);
      on = now;
    }
  }
  // Put back before the next assertion, since a failed ASSERT leaves the test at once and would
  // skip it.
  Time::setTimeScale(1);
  ASSERT_GE(runs.size(), 5u);
  // The first and last stretches are left out: one is counted only from the shot on, the other is
  // cut off by the end of the loop. Those between are complete, at half a second or 30 frames
  // each, give or take one.
  for (size_t i = 1; i + 1 < runs.size(); ++i) EXPECT_NEAR(runs[i], 30, 1) << "stretch " << i;
  // Moving the caret starts a blink over, shown at once.
  f->setCaretPosition(1);
  Step();
  EXPECT_EQ(f->caret()->quads().size(), 1u);
  // Unfocused, it shows nothing.
  f->DeactivateInputField();
  Step();
  EXPECT_TRUE(f->caret()->quads().empty());
}

}  // namespace
}  // namespace skiff
