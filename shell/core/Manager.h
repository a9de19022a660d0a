#pragma once
#include "engine/core/Component.h"
#include "shell/core/IManager.h"

namespace skiff::shell {

class AppFacade;

// Base of the managers: components on the main object, found through the
// facade by their simple type name.
class Manager : public Behaviour, public IManager {
  SKIFF_OBJECT(Manager)
 public:
  Manager();
  AppFacade* facade;
  bool isInit = false;
  void Initialize() override { isInit = true; }
  bool IsInitialized() const override { return isInit; }
};

}  // namespace skiff::shell
