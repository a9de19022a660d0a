#pragma once
#include "engine/core/Component.h"
#include "shell/core/IManager.h"

namespace skiff::shell {

// The script host. Not built yet: it gets the Lua state, its loaders and
// the call of "main". Unlike the other managers it is no Manager; it will
// derive from the binding layer's client component.
class LuaManager : public Behaviour, public IManager {
  SKIFF_OBJECT(LuaManager)
 public:
  void Initialize() override {}
};

}  // namespace skiff::shell
