/*
 * Describes the event classes to the type registry so that scripts can subscribe, unsubscribe and
 * invoke. One template serves them all: E is the event class and A its argument types, so each
 * definition supplies just those and a description.
 */
#include "engine/ui/UiEvent.h"

namespace skiff {

namespace {
template <class E, class... A>
void DescribeEvent(TypeBuilder<E>& t, const char* what) {
  t.describe(what);
  // The unary plus turns the captureless lambda into a plain function pointer.
  t.method(
       "AddListener", +[](E& e, ScriptListener<A...> l) { e.AddScriptListener(l); },
       "Calls the function on every event from now on (once per call).")
      .params("call");
  t.method(
       "RemoveListener", +[](E& e, ScriptListener<A...> l) { e.RemoveScriptListener(l); },
       "Removes the latest subscription of the function.")
      .params("call");
  t.method(
      "RemoveAllListeners", +[](E& e) { e.RemoveAllListeners(); }, "Removes every subscription.");
  t.method(
      "Invoke", +[](E& e, A... a) { e.Invoke(a...); }, "Calls every listener with the arguments.");
  // Applies only to events with one argument: ToggleEvent's pack is bool, size 1, while
  // ButtonClickedEvent's is empty and has nothing to name.
  if constexpr (sizeof...(A) == 1) t.params("value");
  t.readOnly(
      "listenerCount", [](const E& e) { return e.listenerCount(); }, "The subscriptions.");
}
}  // namespace

SKIFF_DEFINE_TYPE(ButtonClickedEvent, Object::StaticType()) {
  DescribeEvent<ButtonClickedEvent>(t, "A button's click: listeners take no arguments.");
}
SKIFF_DEFINE_TYPE(ToggleEvent, Object::StaticType()) { DescribeEvent<ToggleEvent, bool>(t, "A toggle's new state."); }
SKIFF_DEFINE_TYPE(SliderEvent, Object::StaticType()) { DescribeEvent<SliderEvent, float>(t, "A slider's new value."); }
SKIFF_DEFINE_TYPE(InputFieldEvent, Object::StaticType()) {
  DescribeEvent<InputFieldEvent, std::string>(t, "An input field's text.");
}
SKIFF_DEFINE_TYPE(DropdownEvent, Object::StaticType()) {
  DescribeEvent<DropdownEvent, int>(t, "A dropdown's new option index, 0-based.");
}

}  // namespace skiff
