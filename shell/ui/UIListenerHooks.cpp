// The one place where UIListener meets each control's value-changed event:
// a hook finds its control on the listener's object, calls Bind(kind),
// subscribes the listener's report for it, records in mUnhooks how to
// unsubscribe (so that a destroyed listener is never called) and returns
// true; without its control it returns false.
#include "shell/ui/UIListener.h"

namespace skiff::shell {

// Input field: InputChanged on its value-changed event, InputSubmitted on
// its end-edit event (Bind keeps only the handles set now).
// engine/ui has no input field yet: nothing to find.
bool UIListener::HookInputField() { return false; }

// Slider: subscribe SliderChanged to its value-changed event, whatever
// onChange holds now. engine/ui has no slider yet.
bool UIListener::HookSlider() { return false; }

// Toggle: subscribe ToggleChanged to its value-changed event. engine/ui has
// no toggle yet.
bool UIListener::HookToggle() { return false; }

// Scroll view: subscribe ScrollChanged to its value-changed event (the
// normalised position). engine/ui has no scroll view yet.
bool UIListener::HookScrollView() { return false; }

// Dropdown: subscribe DropdownChanged to its value-changed event (the
// 0-based index). engine/ui has no dropdown yet.
bool UIListener::HookDropdown() { return false; }

}  // namespace skiff::shell
