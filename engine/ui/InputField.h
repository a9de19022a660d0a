#pragma once
#include <functional>
#include <string>

#include "engine/ui/InputFieldCaret.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"

namespace skiff {

enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Name, EmailAddress, Password };
enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };

// A text entry. A tap focuses it (and starts the platform's text input:
// the soft keyboard); while focused it takes the frame's UTF-8 text events
// and the editing keys (Backspace, Delete, Left, Right, Home, End, with
// Shift extending the selection; Enter). Enter ends the edit unless the line
// type is MultiLineNewline, where it breaks the line; a press anywhere
// outside the field ends it too. Positions count code points.
//
// Typed characters are checked against the content type and the limit
// (0: none); a number field keeps one sign, first, and one decimal point;
// a name capitalises each word; an e-mail keeps one '@'. The text shows
// in textComponent (a password as one '*' a code point), the placeholder
// while the text is empty. While focused, the selection shows highlighted
// and, with none, a caret blinks (on unscaled time) where typing goes; both
// are drawn under the text by an InputFieldCaret made beside it.
class InputField : public Selectable, public IPointerClickHandler {
  SKIFF_OBJECT(InputField)
 public:
  ObjectRef<Text> textComponent;
  ObjectRef<Graphic> placeholder;
  InputFieldEvent onValueChanged;
  InputFieldEvent onEndEdit;
  // Asked for each typed character the content type let through: (text,
  // insert position, code point) -> the code point to insert, 0 to refuse.
  using Validator = std::function<int(std::string, int, int)>;
  Validator onValidateInput;
  Color caretColor{0.2f, 0.2f, 0.2f, 1};
  Color selectionColor{0.66f, 0.81f, 1, 0.75f};
  float caretWidth = 1;          // canvas units
  float caretBlinkRate = 0.85f;  // blinks a second; 0: steady

  const std::string& text() const { return mText; }
  // Set from code: cut to the limit, not validated; raises onValueChanged
  // when it changes.
  void setText(const std::string& text) { SetText(text, true); }
  void SetTextWithoutNotify(const std::string& text) { SetText(text, false); }
  int characterLimit() const { return mLimit; }
  void setCharacterLimit(int limit);
  ContentType contentType() const { return mContentType; }
  void setContentType(ContentType t);
  // Number, alphanumeric, name and e-mail fields are single-line.
  LineType lineType() const { return mLineType; }
  void setLineType(LineType t);
  bool multiLine() const { return mLineType != LineType::SingleLine; }

  int caretPosition() const { return mFocus; }
  void setCaretPosition(int p);
  int selectionAnchorPosition() const { return mAnchor; }
  void setSelectionAnchorPosition(int p);
  int selectionFocusPosition() const { return mFocus; }
  void setSelectionFocusPosition(int p);
  bool isFocused() const { return mFocused; }

  void ActivateInputField();
  // Ends the edit (onEndEdit) when focused.
  void DeactivateInputField();
  // As if typed: the text a text event brings, validated character by
  // character into the selection.
  void Append(const std::string& typed);
  // The text as shown (password masked).
  std::string shownText() const;

  void OnPointerClick(PointerEventData& eventData) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  void LateUpdate() override;
  // What shows the caret (null until the field was first focused).
  InputFieldCaret* caret() const { return mCaret.get(); }

 private:
  void SetText(const std::string& text, bool notify);
  bool Insert(char32_t c);  // false: refused
  char32_t Validate(char32_t c) const;
  void Key(int key, bool shift);
  void DeleteSelection();
  void Changed();
  void Show();
  int Length() const { return static_cast<int>(mCode.size()); }
  int ClampPos(int p) const;
  void ShowCaret();

  std::u32string mCode;  // the text in code points
  std::string mText;     // the same, UTF-8
  int mLimit = 0;
  ContentType mContentType = ContentType::Standard;
  LineType mLineType = LineType::SingleLine;
  int mAnchor = 0;
  int mFocus = 0;
  bool mFocused = false;
  int64_t mFocusFrame = -1;
  ObjectRef<InputFieldCaret> mCaret;
  // The blink starts over whenever the caret moves or the text changes.
  double mBlinkStart = 0;
  int mShownAnchor = -1, mShownFocus = -1;
  std::string mShownText;
};

}  // namespace skiff
