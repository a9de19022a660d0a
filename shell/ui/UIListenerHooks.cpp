// The one place where UIListener meets each control's value-changed event:
// a hook finds its control on the listener's object, calls Bind(kind),
// subscribes the listener's report for it, records in mUnhooks how to
// unsubscribe (so that a destroyed listener is never called) and returns
// true; without its control it returns false.
#include "shell/ui/UIListener.h"

// The controls come from engine/ui as they are built; a hook whose control
// is not there yet finds nothing.
#if __has_include("engine/ui/ScrollView.h")
#include "engine/ui/ScrollView.h"
#define SKIFF_UI_HAS_SCROLL_VIEW 1
#endif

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

// Scroll view: ScrollChanged on its value-changed event (the normalised
// position), as a host listener, removed again when the listener goes.
bool UIListener::HookScrollView() {
#ifdef SKIFF_UI_HAS_SCROLL_VIEW
  ScrollView* view = gameObject()->GetComponent<ScrollView>();
  if (!view) return false;
  Bind(Control::ScrollView);
  const ObjectRef<UIListener> self(this);
  const uint64_t id = view->AddValueChangedListener([self](Vector2 position) {
    if (UIListener* l = self.get()) l->ScrollChanged(position);
  });
  mUnhooks.push_back([view = ObjectRef<ScrollView>(view), id] {
    if (ScrollView* v = view.get()) v->RemoveValueChangedListener(id);
  });
  return true;
#else
  return false;
#endif
}

// Dropdown: subscribe DropdownChanged to its value-changed event (the
// 0-based index). engine/ui has no dropdown yet.
bool UIListener::HookDropdown() { return false; }

}  // namespace skiff::shell
