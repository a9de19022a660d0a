#pragma once
#include <cstdint>

#include "engine/lua/LuaFunction.h"
#include "engine/ui/Dropdown.h"

namespace skiff::shell {

// The dropdown UIDropdown drives: each item view the opening list creates
// is handed to `brocast`(option text, item view) to be decorated.
class TavelDropdown : public Dropdown {
  SKIFF_OBJECT(TavelDropdown)
 public:
  LuaFunction brocast;

  // Index of the next item view; 0 while the list is closed.
  int32_t itemCount() const { return count; }
  // Releases the handle held before (and the new one is kept).
  void SetBrocast(LuaFunction fn);

  void OnDestroy() override;

 protected:
  DropdownItem* CreateItem(DropdownItem& itemTemplate) override;
  void DestroyBlocker(SceneObject& blocker) override;

 private:
  int32_t count = 0;
};

}  // namespace skiff::shell
