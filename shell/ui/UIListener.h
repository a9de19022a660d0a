#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaRef.h"

namespace skiff::shell {

// Value changes of the first standard control on its object, forwarded to
// the scripts: onChange(value, data) with the text of an input field, a
// slider's float, a toggle's bool, a scroll view's normalised 2D position
// or a dropdown's 0-based index; onSubmit(text, data) when an input field
// ends editing. The control is hooked once, when the listener starts.
class UIListener : public Behaviour {
  SKIFF_OBJECT(UIListener)
 public:
  // The control kinds, in the order they are looked for.
  enum class Control { None, InputField, Slider, Toggle, ScrollView, Dropdown };

  LuaFunction onChange;
  LuaFunction onSubmit;
  LuaRef data;

  void OnStart() override;
  // Drops its hooks (a destroyed listener hears nothing), then gives back
  // both handles and the data.
  void OnDestroy() override;

  // What the hooks call. An input field's handles are those set at start:
  // one set later is never called (the field was not hooked for it).
  void InputChanged(const std::string& text);
  void InputSubmitted(const std::string& text);
  void SliderChanged(float value);
  void ToggleChanged(bool isOn);
  void ScrollChanged(Vector2 normalizedPosition);
  void DropdownChanged(int index);

  // Records the kind hooked (the hooks call it once they found their
  // control): from then on the reports of that kind reach the scripts; an
  // input field's, only for the handles set at this moment.
  void Bind(Control kind);
  // The control hooked at start (None before start or with none found).
  Control hooked() const { return mHooked; }

 private:
  // One per kind (UIListenerHooks.cpp): true when the object has that
  // kind of control, which is then hooked and no later kind looked for.
  bool HookInputField();
  bool HookSlider();
  bool HookToggle();
  bool HookScrollView();
  bool HookDropdown();

  Control mHooked = Control::None;
  bool mInputChange = false;  // the input field was hooked for onChange
  bool mInputSubmit = false;  // ... and for onSubmit
  std::vector<std::function<void()>> mUnhooks;
};

}  // namespace skiff::shell
