#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/lua/LuaFunction.h"
#include "shell/ui/TavelDropdown.h"

namespace skiff::shell {

// The scripts' dropdown: options are staged here and committed by
// Refresh; AddEvent sets the selection handler (`func`, called with the
// chosen index, 0-based) and the item decorator. It subscribes to the
// dropdown once, whatever the number of AddEvent calls, and drops the
// subscription when it is destroyed.
class UIDropdown : public Behaviour {
  SKIFF_OBJECT(UIDropdown)
 public:
  LuaFunction func;

  void AddOption(const std::string& text, Sprite* sprite);
  void RemoveOption(const std::string& text);
  void Clear();
  void Refresh();
  void AddEvent(LuaFunction fn, LuaFunction brocast);
  // Chooses option `index`: the handler runs once, from the dropdown's
  // event when the choice changes, directly when it was chosen already.
  void ShowDropItem(int index);

  TavelDropdown* dropdown() const { return mDropdown.get(); }
  int stagedCount() const { return static_cast<int>(mOptions.size()); }

  void OnCreate() override;
  void OnDestroy() override;

 private:
  void Selected(int index);

  ObjectRef<TavelDropdown> mDropdown;
  std::vector<DropdownOption> mOptions;
  int mSubscription = 0;
};

}  // namespace skiff::shell
