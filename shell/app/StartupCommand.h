#pragma once
#include "engine/mvc/Facade.h"

namespace skiff::shell {

// Initialises the managers in the ManagerTable's order (which starts the
// scripts) and removes the preload view.
class StartupCommand : public mvc::SimpleCommand {
 public:
  void Execute(const mvc::Notification& notification) override;
};

}  // namespace skiff::shell
