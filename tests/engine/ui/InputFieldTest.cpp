/*
 * Drives a text input field with simulated taps, typed text and keys, then checks its text, caret,
 * selection, focus and the events it raises. The fixture builds a field with a text and a
 * placeholder child and logs each value change and each end of edit. A typical test taps the field
 * to focus it, types, steps the engine so the input is handled, and compares the result. Further
 * tests cover filtering by content type and validator, callbacks that destroy the field, and the
 * quads drawn for the caret and selection.
 */
#include "engine/ui/InputField.h"

#include "engine/ui/Button.h"
#include "tests/engine/ui/ControlsFixture.h"

namespace skiff {
namespace {

using Log = std::vector<std::string>;

class InputFieldTest : public test::ControlsTest {
 protected:
  InputField* MakeField() {
    auto* f = MakeControl<InputField>("Name", {300, 300}, {200, 40});
    SceneObject* label = SceneObject::Create("Text", f->transform(), true);
    f->textComponent = label->AddComponent<Text>();
    // Neither child is a raycast target, so a tap in the middle reaches the field itself.
    f->textComponent->raycastTarget = false;
    SceneObject* hint = SceneObject::Create("Placeholder", f->transform(), true);
    f->placeholder = hint->AddComponent<Text>();
    f->placeholder->raycastTarget = false;
    // The listeners write into the fixture's logs, which are not cleared between fields made in
    // the same test.
    f->onValueChanged.AddListener([this](const std::string& s) { changed.push_back(s); });
    f->onEndEdit.AddListener([this](const std::string& s) { ended.push_back(s); });
    return f;
  }
  bool TextInput() { return Engine::Instance()->platform().textInputActive(); }
  // Steps after the key, so its edit has been handled by the time the call returns.
  void Key(KeyCode k) {
    In().Key(static_cast<int>(k));
    Step(2);
  }
  // Takes PlatformKey constants, and KeyCode values cast to int where a table mixes the two kinds.
  void Key(int k) {
    In().Key(k);
    Step(2);
  }
  Log changed, ended;
};

TEST_F(InputFieldTest, ATapFocusesTextAndKeysEditEnterEndsTheEdit) {
  InputField* f = MakeField();
  Step();
  EXPECT_TRUE(f->placeholder->enabled());
  // Text typed without focus is dropped, not kept for later: it does not turn up after the tap
  // below.
  Type("ignored");  // not focused
  Step();
  EXPECT_EQ(f->text(), "");
  Tap({300, 300});
  ASSERT_TRUE(f->isFocused());
  EXPECT_TRUE(TextInput()) << "focus starts the platform's text input";
  Type("héllo");
  Step();
  EXPECT_EQ(f->text(), "héllo");
  // In UTF-8 "é" takes two bytes, so a byte count would give 6 here.
  EXPECT_EQ(f->caretPosition(), 5) << "positions count code points";
  EXPECT_EQ(f->textComponent->text, "héllo");
  EXPECT_FALSE(f->placeholder->enabled());

  // Each row starts from the state the previous one left. From caret 5, the left arrow gives 4,
  // and Backspace then removes the second "l" and leaves the caret at 3.
  struct Step_ {
    int key;
    const char* text;
    int caret;
  } steps[] = {
      {static_cast<int>(KeyCode::LeftArrow), "héllo", 4},
      {static_cast<int>(KeyCode::Backspace), "hélo", 3},
      {PlatformKey::HOME, "hélo", 0},
      {static_cast<int>(KeyCode::Delete), "élo", 0},
      {static_cast<int>(KeyCode::RightArrow), "élo", 1},
      {PlatformKey::END, "élo", 3},
      {static_cast<int>(KeyCode::Delete), "élo", 3},  // nothing after the caret
  };
  for (const auto& s : steps) {
    Key(s.key);
    EXPECT_EQ(f->text(), s.text) << s.key;
    EXPECT_EQ(f->caretPosition(), s.caret) << s.key;
  }
  // Shift extends a selection; typing replaces it.
  In().Inject(InputEvent::Key(InputEvent::Kind::KeyDown, static_cast<int>(KeyCode::LeftShift)));
  Step();
  Key(KeyCode::LeftArrow);
  Key(KeyCode::LeftArrow);
  In().Inject(InputEvent::Key(InputEvent::Kind::KeyUp, static_cast<int>(KeyCode::LeftShift)));
  // The anchor stays where the selection began while the focus end moves with the arrows, so "lo"
  // is selected and "ta" replaces it.
  EXPECT_EQ(f->selectionAnchorPosition(), 3);
  EXPECT_EQ(f->selectionFocusPosition(), 1);
  Type("ta");
  Step();
  EXPECT_EQ(f->text(), "éta");
  Key(KeyCode::Return);
  EXPECT_FALSE(f->isFocused());
  EXPECT_FALSE(TextInput());
  EXPECT_EQ(ended, (Log{"éta"}));
  // One text event is one change; moving the caret is none.
  EXPECT_EQ(changed, (Log{"héllo", "hélo", "élo", "éta"}));
}

TEST_F(InputFieldTest, ATapElsewhereEndsTheEditAndATapOnItKeepsIt) {
  InputField* f = MakeField();
  auto* other = MakeControl<Button>("Other", {700, 300});
  (void)other;
  Tap({300, 300});
  Type("abc");
  Step();
  // The field is 200 wide around x 300, so this second tap is still inside it.
  Tap({310, 300});
  EXPECT_TRUE(f->isFocused());
  EXPECT_TRUE(ended.empty());
  Tap({700, 300});
  EXPECT_FALSE(f->isFocused());
  Tap({900, 600});  // empty screen, the field is no longer focused
  // The edit ended once, at the tap on the button; the tap on empty screen adds no second entry.
  EXPECT_EQ(ended, (Log{"abc"}));
}

TEST_F(InputFieldTest, ContentTypesLimitsAndLineTypesFilterWhatIsTyped) {
  InputField* f = MakeField();
  struct Case {
    ContentType type;
    LineType line;
    // Counted in code points, so 3 keeps three Japanese characters; 0 means no limit.
    int limit;
    // Filters work across events as well as within one: the first case joins "a\nb" and "\tc" into
    // "abc".
    std::vector<const char*> typed;  // one text event each
    // The text after filtering. A minus counts only at the start of a number, and a decimal takes
    // one point. A name loses leading and doubled spaces and has its capitals put right; an
    // address keeps one "@" and no doubled dots. A multi-line newline field stores a carriage
    // return as a line feed.
    const char* text;
    // What the text component displays. It differs from the stored text only for the password,
    // which shows one star per code point.
    const char* shown;
  } cases[] = {
      {ContentType::Standard, LineType::SingleLine, 0, {"a\nb", "\tc"}, "abc", "abc"},
      {ContentType::Standard, LineType::MultiLineNewline, 0, {"a\nb\r"}, "a\nb\n", "a\nb\n"},
      {ContentType::Standard, LineType::MultiLineSubmit, 0, {"a\nb"}, "ab", "ab"},
      {ContentType::Standard, LineType::SingleLine, 3, {"日本語です"}, "日本語", "日本語"},
      {ContentType::IntegerNumber, LineType::SingleLine, 0, {"-1-2.3a"}, "-123", "-123"},
      {ContentType::DecimalNumber, LineType::SingleLine, 0, {"1.2.3-"}, "1.23", "1.23"},
      {ContentType::Alphanumeric, LineType::SingleLine, 0, {"a1_ b2é"}, "a1b2", "a1b2"},
      {ContentType::Name, LineType::SingleLine, 0, {" joHN  o'neil"}, "John O'neil", "John O'neil"},
      {ContentType::EmailAddress, LineType::SingleLine, 0, {"a..b@c@d.e f"}, "a.b@cd.ef", "a.b@cd.ef"},
      {ContentType::Password, LineType::SingleLine, 0, {"pä55"}, "pä55", "****"},
      {ContentType::Standard, LineType::SingleLine, 0, {"ok\xff\xfe!"}, "ok!", "ok!"},  // broken bytes dropped
  };
  for (const Case& c : cases) {
    // Each case changes its settings and clears the text while the field is not being edited; the
    // tap then starts a new edit.
    f->DeactivateInputField();
    f->setContentType(c.type);
    f->setLineType(c.line);
    f->setCharacterLimit(c.limit);
    f->SetTextWithoutNotify("");
    Tap({300, 300});
    for (const char* t : c.typed) Type(t);
    Step();
    EXPECT_EQ(f->text(), c.text) << c.text;
    EXPECT_EQ(f->textComponent->text, c.shown) << c.text;
  }
  // A validator sees each character the content type let through, where
  // it goes, and may change or refuse it; what it gives back is checked too.
  f->DeactivateInputField();
  f->setContentType(ContentType::Standard);
  f->setCharacterLimit(0);
  f->SetTextWithoutNotify("");
  Log asked;
  // Returning 0 refuses a character. In "axbntc" the x is refused, the results for n and t are
  // unusable and dropped, and the rest become "ABC". A dropped character does not advance the
  // position, which is why "A@1" is logged twice and "AB@2" three times.
  f->onValidateInput = [&](std::string text, int pos, int c) {
    asked.push_back(text + "@" + std::to_string(pos));
    if (c == 'x') return 0;
    if (c == 'n') return 0x110000;  // past the last code point
    if (c == 't') return 9;         // a control character
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
  };
  Tap({300, 300});
  Type("axbntc");
  Step();
  EXPECT_EQ(f->text(), "ABC");
  EXPECT_EQ(asked, (Log{"@0", "A@1", "A@1", "AB@2", "AB@2", "AB@2"}));
  // The validator holds a reference to the local log and changes letters, so it is removed before
  // the remaining checks.
  f->onValidateInput = nullptr;
  // Number fields are single-line whatever is asked.
  f->setContentType(ContentType::IntegerNumber);
  f->setLineType(LineType::MultiLineNewline);
  EXPECT_EQ(f->lineType(), LineType::SingleLine);
  // Text set from code is cut to the limit.
  f->setContentType(ContentType::Standard);
  f->setCharacterLimit(2);
  f->setText("xyz");
  EXPECT_EQ(f->text(), "xy");
  // A position past the end is clamped to the text length, here 2.
  f->setCaretPosition(99);
  EXPECT_EQ(f->caretPosition(), 2);
}

TEST_F(InputFieldTest, EnterBreaksTheLineOfAMultiLineNewlineField) {
  InputField* f = MakeField();
  f->setLineType(LineType::MultiLineNewline);
  Tap({300, 300});
  Type("a");
  Step();
  // In this line type Return inserts a line feed and keeps the focus, where a single-line field
  // would end its edit.
  Key(KeyCode::Return);
  Type("b");
  Step();
  EXPECT_TRUE(f->isFocused());
  EXPECT_EQ(f->text(), "a\nb");
  f->DeactivateInputField();
  // The second call finds no edit in progress and must not raise the event again.
  f->DeactivateInputField();
  EXPECT_EQ(ended, (Log{"a\nb"})) << "one end of edit";
}

TEST_F(InputFieldTest, AListenerOrValidatorThatDestroysTheFieldEndsItsWork) {
  struct Case {
    const char* what;
    // Installs the destroying callback. It runs after the field is focused, so the destruction
    // comes from the typed input.
    std::function<void(InputField*)> arm;
  } cases[] = {
      {"value changed",
       [](InputField* f) {
         f->onValueChanged.AddListener([f](const std::string&) { DestroyImmediate(f->gameObject()); });
       }},
      {"validator",
       [](InputField* f) {
         // Returns a usable character after destroying the field, so the caller is handed
         // something to insert when there is no longer a field to insert it into.
         f->onValidateInput = [f](std::string, int, int c) {
           DestroyImmediate(f->gameObject());
           return c;
         };
       }},
  };
  for (const Case& c : cases) {
    InputField* f = MakeField();
    Tap({300, 300});
    ASSERT_TRUE(f->isFocused()) << c.what;
    c.arm(f);
    // Several inputs are queued before the step, so some are still waiting when the first callback
    // destroys the field.
    Type("ab");
    Type("cd");
    In().Key(static_cast<int>(KeyCode::Backspace));
    Step(2);
    EXPECT_EQ(SceneObject::Find("Name"), nullptr) << c.what;
  }
}

TEST_F(InputFieldTest, TheSelectionHighlightsEachLineItTouchesAndTheCaretStandsAtItsPosition) {
  InputField* f = MakeField();
  f->setLineType(LineType::MultiLineNewline);
  f->setText("ab\ncd");
  Step();
  // There is no caret object until the field is first focused.
  EXPECT_EQ(f->caret(), nullptr);
  Tap({300, 300});  // focused, all selected
  ASSERT_TRUE(f->isFocused());
  const std::vector<CaretStop> stops = f->textComponent->caretStops();
  // The stops come from laid-out text, so the geometry cannot be checked without a font.
  if (stops.empty()) GTEST_SKIP() << "no system font";
  ASSERT_EQ(stops.size(), 6u) << "one before each code point and one after the last";
  EXPECT_EQ(stops[2].top, stops[0].top) << "the line feed's stop ends the first line";
  // The y axis points up, so the second line has the smaller top.
  EXPECT_LT(stops[3].top, stops[2].top);
  EXPECT_FLOAT_EQ(stops[3].x, stops[0].x);
  using Quads = std::vector<InputFieldCaret::Quad>;
  const Quads& sel = f->caret()->quads();
  // The line feed splits the selection in two: stops 0 to 2 on the first line and 3 to 5 on the
  // second.
  ASSERT_EQ(sel.size(), 2u);
  EXPECT_FLOAT_EQ(sel[0].rect.x, stops[0].x);
  EXPECT_FLOAT_EQ(sel[0].rect.x + sel[0].rect.width, stops[2].x);
  EXPECT_FLOAT_EQ(sel[0].rect.y, stops[0].bottom);
  EXPECT_FLOAT_EQ(sel[1].rect.x + sel[1].rect.width, stops[5].x);
  EXPECT_FLOAT_EQ(sel[1].rect.y, stops[3].bottom);
  EXPECT_EQ(sel[0].color, f->selectionColor);
  // Shift+Left from the end keeps "d" selected: one line's highlight.
  In().Inject(InputEvent::Key(InputEvent::Kind::KeyDown, static_cast<int>(KeyCode::LeftShift)));
  // Setting the position from code moves both ends of the selection to 5, even with shift held.
  // The arrow then moves only the focus end, to 4.
  f->setCaretPosition(5);
  Key(KeyCode::LeftArrow);
  In().Inject(InputEvent::Key(InputEvent::Kind::KeyUp, static_cast<int>(KeyCode::LeftShift)));
  Step();
  ASSERT_EQ(f->selectionAnchorPosition(), 5);
  ASSERT_EQ(f->caretPosition(), 4);
  ASSERT_EQ(f->caret()->quads().size(), 1u);
  EXPECT_FLOAT_EQ(f->caret()->quads()[0].rect.x, stops[4].x);
  // No selection: the caret, at the start of the second line.
  f->setCaretPosition(3);
  Step();
  // With nothing selected the single quad is the caret itself, told from a highlight by its width
  // and colour.
  ASSERT_EQ(f->caret()->quads().size(), 1u);
  const Rect c = f->caret()->quads()[0].rect;
  EXPECT_FLOAT_EQ(c.x, stops[3].x);
  EXPECT_FLOAT_EQ(c.width, f->caretWidth);
  EXPECT_FLOAT_EQ(c.height, stops[3].top - stops[3].bottom);
  EXPECT_EQ(f->caret()->quads()[0].color, f->caretColor);
  // The caret is drawn under the text, in its rect; it goes with the field.
  SceneObject* caretObject = f->caret()->gameObject();
  // Earlier siblings are drawn first, so the index just before the text puts the caret underneath
  // it.
  EXPECT_EQ(caretObject->transform()->GetSiblingIndex() + 1, f->textComponent->transform()->GetSiblingIndex());
  EXPECT_EQ(f->caret()->rectTransform()->rect(), f->textComponent->rectTransform()->rect());
  // Taken before the field is destroyed, since the field cannot be asked afterwards. The reference
  // tests false once its object is gone.
  const ObjectRef<SceneObject> ref(caretObject);
  // Destroys only the component, not the object it sits on. The caret lives on an object of its
  // own, so the field has to remove it.
  DestroyImmediate(f);
  Step();
  EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace skiff
