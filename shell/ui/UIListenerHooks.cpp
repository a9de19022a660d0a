// The one place where UIListener meets each control's value-changed event:
// a hook finds its control on the listener's object, calls Bind(kind),
// subscribes the listener's report for it, records in mUnhooks how to
// unsubscribe (so that a destroyed listener is never called) and returns
// true; without its control it returns false.
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "shell/ui/UIListener.h"

namespace skiff::shell {

namespace {

// Subscribes `report` (a member of the listener) to the event `member` of
// `control`; the unhook finds the control again through a reference, as it
// may go first.
template <class C, class E, class... A>
std::function<void()> Subscribe(C* control, E C::*member, UIListener* listener, void (UIListener::*report)(A...)) {
  const ObjectRef<UIListener> self(listener);
  const int token = (control->*member).AddListener([self, report](auto value) {
    if (UIListener* l = self.get()) (l->*report)(value);
  });
  return [ref = ObjectRef<C>(control), member, token] {
    if (C* c = ref.get()) (c->*member).RemoveListener(token);
  };
}

}  // namespace

// Input field: InputChanged on its value-changed event, InputSubmitted on
// its end-edit event, each only when its handle is set now.
bool UIListener::HookInputField() {
  InputField* field = gameObject()->GetComponent<InputField>();
  if (!field) return false;
  Bind(Control::InputField);
  if (mInputChange) mUnhooks.push_back(Subscribe(field, &InputField::onValueChanged, this, &UIListener::InputChanged));
  if (mInputSubmit) mUnhooks.push_back(Subscribe(field, &InputField::onEndEdit, this, &UIListener::InputSubmitted));
  return true;
}

// Slider: SliderChanged on its value-changed event, whatever onChange holds
// when it fires.
bool UIListener::HookSlider() {
  Slider* slider = gameObject()->GetComponent<Slider>();
  if (!slider) return false;
  Bind(Control::Slider);
  mUnhooks.push_back(Subscribe(slider, &Slider::onValueChanged, this, &UIListener::SliderChanged));
  return true;
}

// Toggle: ToggleChanged on its value-changed event.
bool UIListener::HookToggle() {
  Toggle* toggle = gameObject()->GetComponent<Toggle>();
  if (!toggle) return false;
  Bind(Control::Toggle);
  mUnhooks.push_back(Subscribe(toggle, &Toggle::onValueChanged, this, &UIListener::ToggleChanged));
  return true;
}

// Scroll view: ScrollChanged on its value-changed event (the normalised
// position), as a host listener.
bool UIListener::HookScrollView() {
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
}

// Dropdown: DropdownChanged on its value-changed event (the 0-based index).
bool UIListener::HookDropdown() {
  Dropdown* dropdown = gameObject()->GetComponent<Dropdown>();
  if (!dropdown) return false;
  Bind(Control::Dropdown);
  mUnhooks.push_back(Subscribe(dropdown, &Dropdown::onValueChanged, this, &UIListener::DropdownChanged));
  return true;
}

}  // namespace skiff::shell
