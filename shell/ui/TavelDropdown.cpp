#include "shell/ui/TavelDropdown.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(TavelDropdown, Dropdown::StaticType()) {
  t.describe("A dropdown whose opening list hands each item view to a decorator.");
  t.hideFromScripts();
  t.field("brocast", &TavelDropdown::brocast, "Called with the option text and the item view.");
}

void TavelDropdown::SetBrocast(LuaFunction fn) {
  if (brocast && !brocast.SameFunction(fn)) brocast.Dispose();
  brocast = std::move(fn);
}

DropdownItem* TavelDropdown::CreateItem(DropdownItem& itemTemplate) {
  DropdownItem* item = Dropdown::CreateItem(itemTemplate);
  if (count < optionCount() && brocast) {
    // The script may change the options, close the list or destroy the
    // view: the text is copied and the view read back through its handle.
    const std::string text = options()[count].text;
    const ObjectRef<DropdownItem> view(item);
    ++count;
    brocast.Call(text, item);
    return view.get();
  }
  return item;
}

void TavelDropdown::DestroyBlocker(SceneObject& blocker) {
  Dropdown::DestroyBlocker(blocker);
  count = 0;
}

void TavelDropdown::OnDestroy() {
  Dropdown::OnDestroy();
  brocast.Dispose();
}

}  // namespace skiff::shell
