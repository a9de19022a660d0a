/*
 * Passes the value changes of one UI control on to script functions, together with a data value.
 * OnStart tries the control kinds in turn until one hook succeeds, and Bind records that kind in
 * mHooked. Each report method compares mHooked with its own kind before it fires, so a report of
 * another kind goes nowhere.
 */
#include "shell/ui/UIListener.h"

#include "shell/ui/ListenerGet.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UIListener, Behaviour::StaticType()) {
  t.describe(
      "Forwards value changes of the first control on its object (input field, slider, toggle, scroll view, "
      "dropdown) to script functions.");
  t.field("onChange", &UIListener::onChange,
          "Called on every value change: onChange(value, data); the text, a float, a bool, the 2D normalised "
          "position or the 0-based index, by control. An input field reports it only when set before start.");
  t.field("onSubmit", &UIListener::onSubmit,
          "Called when an input field ends editing: onSubmit(text, data); only when set before start.");
  t.field("data", &UIListener::data, "Any value, handed to every call.");
  ListenerGet<UIListener>::Declare<true>(t);
}

void UIListener::OnStart() {
  // The first kind found is the only one hooked.
  (void)(HookInputField() || HookSlider() || HookToggle() || HookScrollView() || HookDropdown());
}

void UIListener::Bind(Control kind) {
  mHooked = kind;
  // Must run before the input field's hook subscribes, as these flags decide which of its events
  // get a listener.
  mInputChange = kind == Control::InputField && onChange;
  mInputSubmit = kind == Control::InputField && onSubmit;
}

void UIListener::OnDestroy() {
  // The list is emptied before the unhooks run, and they run before the handles are disposed, so
  // no control event can reach a disposed handle.
  std::vector<std::function<void()>> unhooks;
  unhooks.swap(mUnhooks);
  for (auto& unhook : unhooks) unhook();
  mHooked = Control::None;
  onChange.Dispose();
  onSubmit.Dispose();
  data.Reset();
}

void UIListener::InputChanged(const std::string& text) {
  // The flag only says that a handle existed at start; the call goes to whatever onChange holds
  // now.
  if (mHooked == Control::InputField && mInputChange) FireHandle(onChange, text, data);
}

void UIListener::InputSubmitted(const std::string& text) {
  if (mHooked == Control::InputField && mInputSubmit) FireHandle(onSubmit, text, data);
}

void UIListener::SliderChanged(float value) {
  if (mHooked == Control::Slider) FireHandle(onChange, value, data);
}

void UIListener::ToggleChanged(bool isOn) {
  if (mHooked == Control::Toggle) FireHandle(onChange, isOn, data);
}

void UIListener::ScrollChanged(Vector2 normalizedPosition) {
  if (mHooked == Control::ScrollView) FireHandle(onChange, normalizedPosition, data);
}

void UIListener::DropdownChanged(int index) {
  if (mHooked == Control::Dropdown) FireHandle(onChange, index, data);
}

}  // namespace skiff::shell
