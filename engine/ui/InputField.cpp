/*
 * Edits text as a string of code points, with a UTF-8 copy for the label and the listeners. Anchor
 * and focus are code point positions; the range between them is the selection, and when they are
 * equal they are just the caret. While focused, Update feeds the frame's input events into
 * insertions, deletions and caret moves, and LateUpdate redraws the caret or the highlight. Edits
 * change the code points first and then bring copy, label and listeners up to date in one step.
 * Listeners and the validator run outside code that may destroy the field, so the loops hold a
 * reference to it and test it.
 */
#include "engine/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/TextGenerator.h"

namespace skiff {

SKIFF_DEFINE_TYPE(InputField, Selectable::StaticType()) {
  t.describe("A text entry: a tap focuses it, Enter or a tap elsewhere ends the edit.");
  t.field("textComponent", &InputField::textComponent, "The label that shows the text.");
  t.field("placeholder", &InputField::placeholder, "Shown while the text is empty.");
  t.property("text", &InputField::text, &InputField::setText, "The text; a new one raises onValueChanged.");
  t.property("characterLimit", &InputField::characterLimit, &InputField::setCharacterLimit,
             "The most code points it takes; 0 for no limit.");
  t.property("contentType", &InputField::contentType, &InputField::setContentType, "A ContentType value.");
  t.property("lineType", &InputField::lineType, &InputField::setLineType, "A LineType value.");
  t.readOnly("multiLine", &InputField::multiLine, "Whether the text may hold line breaks or wrap.");
  t.readWrite("caretPosition", &InputField::caretPosition, &InputField::setCaretPosition,
              "The caret, in code points; setting it drops the selection.");
  t.readWrite("selectionAnchorPosition", &InputField::selectionAnchorPosition, &InputField::setSelectionAnchorPosition,
              "Where the selection starts, in code points.");
  t.readWrite("selectionFocusPosition", &InputField::selectionFocusPosition, &InputField::setSelectionFocusPosition,
              "Where the selection ends (the caret), in code points.");
  t.readWrite(
      "onValidateInput", [](const InputField& f) { return f.onValidateInput; },
      [](InputField& f, InputField::Validator v) { f.onValidateInput = std::move(v); },
      "Asked for each typed character: (text, position, code point) -> the code point to insert, 0 to refuse.");
  t.field("caretColor", &InputField::caretColor, "The caret's colour.");
  t.field("selectionColor", &InputField::selectionColor, "The colour under the selected text.");
  t.field("caretWidth", &InputField::caretWidth, "The caret's width, in canvas units.");
  t.field("caretBlinkRate", &InputField::caretBlinkRate, "Caret blinks a second, on unscaled time; 0: steady.");
  t.readOnly("isFocused", &InputField::isFocused, "Whether it takes the typed text now.");
  t.method("ActivateInputField", &InputField::ActivateInputField, "Focuses the field.");
  t.method("DeactivateInputField", &InputField::DeactivateInputField, "Ends the edit.");
  t.method("SetTextWithoutNotify", &InputField::SetTextWithoutNotify, "Sets the text without raising the event.")
      .params("text");
  t.readOnly(
      "onValueChanged", [](const InputField& c) { return const_cast<InputFieldEvent*>(&c.onValueChanged); },
      "Raised with the text after each change.");
  t.readOnly(
      "onEndEdit", [](const InputField& c) { return const_cast<InputFieldEvent*>(&c.onEndEdit); },
      "Raised with the text when the edit ends.");
}

namespace {
// Appends one code point as UTF-8, without a range check: U+20AC becomes the bytes E2 82 AC.
void Encode(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}
std::string Encode(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) Encode(c, out);
  return out;
}
bool AsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool Digit(char32_t c) { return c >= '0' && c <= '9'; }
// Control characters never enter the text; line feeds are handled apart.
bool Control(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }
}  // namespace

int InputField::ClampPos(int p) const { return std::clamp(p, 0, Length()); }

void InputField::SetText(const std::string& text, bool notify) {
  std::u32string code = TextGenerator::Decode(text);
  // Line breaks go before the limit is applied, so they do not use up places.
  if (!multiLine()) std::erase_if(code, [](char32_t c) { return c == '\n' || c == '\r'; });
  if (mLimit > 0 && static_cast<int>(code.size()) > mLimit) code.resize(mLimit);
  // The same text raises no event and leaves the caret alone.
  if (code == mCode) return;
  mCode = std::move(code);
  mText = Encode(mCode);
  // A shorter text could leave both positions beyond its end, where later erases and inserts would
  // be out of range.
  mAnchor = ClampPos(mAnchor);
  mFocus = ClampPos(mFocus);
  Show();
  if (notify) onValueChanged.Invoke(mText);
}

void InputField::setCharacterLimit(int limit) {
  mLimit = std::max(0, limit);
  // Lowering the limit below the present length cuts the text and raises the event.
  if (mLimit > 0 && Length() > mLimit) SetText(mText, true);
}

void InputField::setContentType(ContentType t) {
  mContentType = t;
  // Just standard and password fields may have several lines. setLineType applies the same rule,
  // so a later request for more lines does not get round it.
  if (t != ContentType::Standard && t != ContentType::Password) mLineType = LineType::SingleLine;
  Show();
}

void InputField::setLineType(LineType t) {
  if (mContentType != ContentType::Standard && mContentType != ContentType::Password) t = LineType::SingleLine;
  mLineType = t;
  // Setting the text again strips the line breaks it may still hold.
  if (!multiLine()) SetText(mText, true);
}

void InputField::setCaretPosition(int p) { mAnchor = mFocus = ClampPos(p); }
void InputField::setSelectionAnchorPosition(int p) { mAnchor = ClampPos(p); }
void InputField::setSelectionFocusPosition(int p) { mFocus = ClampPos(p); }

std::string InputField::shownText() const {
  // One star for each code point, not each byte, so caret positions mean the same in the shown
  // text as in the real one.
  if (mContentType == ContentType::Password) return std::string(mCode.size(), '*');
  return mText;
}

void InputField::Show() {
  if (Text* t = textComponent.get()) t->text = shownText();
  if (Graphic* p = placeholder.get()) p->setEnabled(mCode.empty());
}

void InputField::ActivateInputField() {
  // A second tap while focused returns here and so keeps the caret and selection.
  if (mFocused || !IsInteractable()) return;
  mFocused = true;
  // Update compares this frame with its own, so a press handled in the frame that gave the focus
  // does not end the edit at once.
  mFocusFrame = Time::frameCount();
  mAnchor = 0;
  mFocus = Length();  // the whole text selected, as a tap into a field does
  if (Engine* e = Engine::Instance()) e->platform().StartTextInput();
}

void InputField::DeactivateInputField() {
  if (!mFocused) return;
  // The focus is dropped before the listeners run, so a listener that calls this again returns at
  // once and the event is raised once for each edit. Raising it comes last, when the field's own
  // state is settled.
  mFocused = false;
  mAnchor = mFocus;
  if (InputFieldCaret* c = mCaret.get()) c->SetQuads({});
  if (Engine* e = Engine::Instance()) e->platform().StopTextInput();
  onEndEdit.Invoke(mText);
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }

void InputField::OnDestroy() {
  // The caret's object is a sibling of the label rather than part of this object, so it has to be
  // destroyed separately.
  if (InputFieldCaret* c = mCaret.get()) Destroy(c->gameObject());
  mCaret = nullptr;
}

void InputField::LateUpdate() { ShowCaret(); }

// Makes the caret object when first needed, lays it over the label, and gives it either highlight
// quads or the blinking caret. Without focus or an active label it clears the quads but keeps the
// object for later.
void InputField::ShowCaret() {
  Text* text = textComponent.get();
  InputFieldCaret* caret = mCaret.get();
  if (!mFocused || !text || !text->isActiveAndEnabled()) {
    if (caret) caret->SetQuads({});
    return;
  }
  RectTransform* tr = text->rectTransform();
  if (!tr) return;
  if (caret && caret->rectTransform()->parent() != tr->parent()) {
    // The text moved elsewhere: a new caret beside it.
    Destroy(caret->gameObject());
    caret = nullptr;
  }
  if (!caret) {
    // Beside the text, just before it: drawn under it, in the same rect.
    SceneObject* o = SceneObject::Create("Caret", tr->parent(), true);
    o->transform()->SetSiblingIndex(tr->GetSiblingIndex());
    caret = o->AddComponent<InputFieldCaret>();
    caret->raycastTarget = false;
    mCaret = caret;
  }
  // Copied on each call, so the caret follows a label that moves or resizes; the caret stops are
  // used as they are and fit only while both rects agree.
  RectTransform* cr = caret->rectTransform();
  cr->setAnchorMin(tr->anchorMin());
  cr->setAnchorMax(tr->anchorMax());
  cr->setPivot(tr->pivot());
  cr->setSizeDelta(tr->sizeDelta());
  cr->setAnchoredPosition(tr->anchoredPosition());
  cr->setLocalRotation(tr->localRotation());
  cr->setLocalScale(tr->localScale());

  const double now = Time::unscaledTime();
  // Any edit or caret move restarts the blink, so the caret is visible right after it.
  if (mAnchor != mShownAnchor || mFocus != mShownFocus || mText != mShownText) {
    mShownAnchor = mAnchor;
    mShownFocus = mFocus;
    mShownText = mText;
    mBlinkStart = now;
  }
  const std::vector<CaretStop> stops = text->caretStops();
  // Clamping covers a label with fewer stops than the text has positions. It needs at least one
  // stop, so the empty case below has to return before the first call.
  auto stop = [&](int p) { return stops[static_cast<size_t>(std::clamp(p, 0, static_cast<int>(stops.size()) - 1))]; };
  std::vector<InputFieldCaret::Quad> quads;
  if (stops.empty()) {
    caret->SetQuads({});
    return;
  }
  if (mAnchor != mFocus) {
    // One highlight per line the selection touches.
    const int from = std::min(mAnchor, mFocus), to = std::max(mAnchor, mFocus);
    auto add = [&](int a, int b) {
      const CaretStop l = stop(a), r = stop(b);
      // A range without width, such as a single stop, adds no quad.
      if (r.x > l.x) quads.push_back({{l.x, l.bottom, r.x - l.x, l.top - l.bottom}, selectionColor});
    };
    // A new line is recognised by a change in the top of the stops. If a selection from 2 to 7
    // changes line at 5, it becomes the highlights 2 to 4 and 5 to 7.
    int start = from;
    for (int p = from + 1; p <= to; ++p)
      if (stop(p).top != stop(p - 1).top) {
        add(start, p - 1);
        start = p;
      }
    add(start, to);
  } else {
    // A rate of 2 gives a period of 0.5 seconds with the caret on for the first 0.25. Zero,
    // negative or non-finite rates keep it steady.
    const float rate = std::isfinite(caretBlinkRate) ? caretBlinkRate : 0;
    const double period = rate > 0 ? 1.0 / rate : 0;
    const bool on = period <= 0 || std::fmod(now - mBlinkStart, period) < period / 2;
    const float w = std::isfinite(caretWidth) ? std::clamp(caretWidth, 0.0f, 100.0f) : 1.0f;
    const CaretStop c = stop(mFocus);
    if (on && w > 0) quads.push_back({{c.x, c.bottom, w, c.top - c.bottom}, caretColor});
  }
  caret->SetQuads(std::move(quads));
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  Show();
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  // Disabling a focused field ends its edit like any other way out, so onEndEdit is raised here
  // too.
  DeactivateInputField();
}

// Gives the character to insert, which may differ from the one typed, or 0 to refuse it. The
// position is the lower end of the selection, where the character will land once the selection is
// gone.
char32_t InputField::Validate(char32_t c) const {
  const int pos = std::min(mAnchor, mFocus);
  auto has = [&](char32_t k) { return mCode.find(k) != std::u32string::npos; };
  switch (mContentType) {
    case ContentType::Standard:
    case ContentType::Password:
      return c;
    case ContentType::IntegerNumber:
      if (Digit(c)) return c;
      // A minus is taken only at the front, and once.
      return c == '-' && pos == 0 && !has('-') ? c : 0;
    case ContentType::DecimalNumber:
      if (Digit(c)) return c;
      if (c == '-') return pos == 0 && !has('-') ? c : 0;
      return c == '.' && !has('.') ? c : 0;
    case ContentType::Alphanumeric:
      return AsciiLetter(c) || Digit(c) ? c : 0;
    case ContentType::Name: {
      // The start of the text counts as following a space, so the first letter is capitalised too:
      // typing "mary ANN" gives "Mary Ann". After an apostrophe a letter keeps its case.
      const char32_t before = pos > 0 ? mCode[pos - 1] : U' ';
      // A space or apostrophe is refused at the start and after another of the two.
      if (c == ' ' || c == '\'') return pos > 0 && before != ' ' && before != '\'' ? c : 0;
      // ASCII other than letters is refused; characters beyond ASCII pass unchanged.
      if (!AsciiLetter(c) && c < 0x80) return 0;
      if (before == ' ' && c >= 'a' && c <= 'z') return c - 'a' + 'A';
      if (before != ' ' && before != '\'' && c >= 'A' && c <= 'Z') return c - 'A' + 'a';
      return c;
    }
    case ContentType::EmailAddress: {
      if (c >= 0x80) return 0;
      if (AsciiLetter(c) || Digit(c)) return c;
      if (c == '@') return has('@') ? 0 : c;
      // A dot may neither come first nor follow another dot.
      if (c == '.') return pos > 0 && mCode[pos - 1] != '.' ? c : 0;
      static const std::u32string OTHER = U"!#$%&'*+-/=?^_`{|}~";
      return OTHER.find(c) != std::u32string::npos ? c : 0;
    }
  }
  return 0;
}

// With nothing selected this erases nothing, so Insert can call it without a check. The UTF-8 copy
// is stale until Changed runs.
void InputField::DeleteSelection() {
  const int a = std::min(mAnchor, mFocus), b = std::max(mAnchor, mFocus);
  mCode.erase(a, b - a);
  mAnchor = mFocus = a;
}

// Puts one character in place of the selection and tells whether it did. The caller has to call
// Changed after a success, which lets a run of characters share one event.
bool InputField::Insert(char32_t c) {
  if (c == '\r') c = '\n';
  // Line feeds depend on the line type alone and skip Validate; other control characters are
  // refused.
  if (c == '\n' ? mLineType != LineType::MultiLineNewline : Control(c)) return false;
  if (c != '\n' && !(c = Validate(c))) return false;
  if (onValidateInput) {
    const int pos = std::min(mAnchor, mFocus);
    const ObjectRef<InputField> self(this);
    // The validator sees the text with the selection still in it.
    const int got = onValidateInput(Encode(mCode), pos, static_cast<int>(c));
    if (!self) return false;  // the validator destroyed the field
    // What comes back is outside input too: no control characters, no surrogates.
    if (got <= 0 || got > 0x10FFFF || (got >= 0xD800 && got <= 0xDFFF)) return false;
    c = static_cast<char32_t>(got);
    if (c == '\n' ? mLineType != LineType::MultiLineNewline : Control(c)) return false;
  }
  // The selection is about to be replaced, so its places count as free: a full field with a limit
  // of 5 and 2 selected still takes a character.
  const int selected = std::abs(mFocus - mAnchor);
  if (mLimit > 0 && Length() - selected >= mLimit) return false;
  DeleteSelection();
  mCode.insert(mCode.begin() + mFocus, c);
  mAnchor = ++mFocus;
  return true;
}

// Runs after each direct edit of the code points. The listeners come last, as they may change or
// destroy the field.
void InputField::Changed() {
  mText = Encode(mCode);
  Show();
  onValueChanged.Invoke(mText);
}

// Typed text may hold several characters; they go in one by one, but onValueChanged is raised
// once, and only if something was inserted.
void InputField::Append(const std::string& typed) {
  bool changed = false;
  const ObjectRef<InputField> self(this);
  for (char32_t c : TextGenerator::Decode(typed)) {
    // Insert stands on the left of the or, so it still runs after an earlier character has
    // succeeded.
    if (c != 0xFFFD) changed = Insert(c) || changed;  // a broken byte is dropped, not shown
    if (!self) return;
  }
  if (changed) Changed();
}

void InputField::Key(int key, bool shift) {
  const bool selection = mAnchor != mFocus;
  // With shift the anchor stays and the selection grows or shrinks; without it both ends move
  // together.
  auto move = [&](int to) {
    mFocus = ClampPos(to);
    if (!shift) mAnchor = mFocus;
  };
  switch (key) {
    case static_cast<int>(KeyCode::Backspace):
    case static_cast<int>(KeyCode::Delete):
      if (!selection) {
        // Backspace takes the character before the caret, Delete the one after it. At either end
        // of the text there is nothing to remove, so no event is raised.
        const int at = key == static_cast<int>(KeyCode::Backspace) ? mFocus - 1 : mFocus;
        if (at < 0 || at >= Length()) return;
        mCode.erase(at, 1);
        mAnchor = mFocus = at;
      } else {
        DeleteSelection();
      }
      return Changed();
    case static_cast<int>(KeyCode::LeftArrow):
      // A plain arrow drops a selection by going to its end on that side instead of stepping: from
      // 2 to 5, left gives 2 and right gives 5.
      return selection && !shift ? move(std::min(mAnchor, mFocus)) : move(mFocus - 1);
    case static_cast<int>(KeyCode::RightArrow):
      return selection && !shift ? move(std::max(mAnchor, mFocus)) : move(mFocus + 1);
    case PlatformKey::HOME:
      return move(0);
    case PlatformKey::END:
      return move(Length());
    case static_cast<int>(KeyCode::Return):
      // Return adds a line only for this line type; for the others it ends the edit.
      if (mLineType == LineType::MultiLineNewline) {
        if (Insert('\n')) Changed();
        return;
      }
      return DeactivateInputField();
    default:
      return;
  }
}

void InputField::Update() {
  if (!mFocused) return;
  Engine* e = Engine::Instance();
  if (!e) return;
  InputSystem& input = e->System<InputSystem>();
  // Listeners may end the edit or destroy the field between two events.
  const ObjectRef<InputField> self(this);
  // Loops over a copy, so nothing a listener does to the input system's list can disturb the
  // iteration. Focus is tested for each event, so whatever follows the end of an edit is not typed
  // into the field.
  for (const InputEvent& ev : std::vector<InputEvent>(input.frameEvents())) {
    if (!self || !mFocused) return;
    switch (ev.kind) {
      case InputEvent::Kind::Text:
        Append(ev.text);
        break;
      case InputEvent::Kind::KeyDown:
        // Shift is read as a held key at this moment, not as part of the event.
        Key(ev.key,
            input.GetKey(static_cast<int>(KeyCode::LeftShift)) || input.GetKey(static_cast<int>(KeyCode::RightShift)));
        break;
      case InputEvent::Kind::PointerDown:
        // A press elsewhere ends the edit; the field's own press took it.
        if (!m_pressed && mFocusFrame != Time::frameCount()) DeactivateInputField();
        break;
      default:
        break;
    }
  }
}

}  // namespace skiff
