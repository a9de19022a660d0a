#pragma once
#include "engine/mvc/Facade.h"

namespace skiff::shell {

// Shows the preload view with its mediator and adds the managers in the
// ManagerTable's order; adding the GameManager starts the update pipeline.
class PreloadCommand : public mvc::SimpleCommand {
 public:
  void Execute(const mvc::Notification& notification) override;
};

}  // namespace skiff::shell
