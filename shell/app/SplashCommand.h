#pragma once
#include "engine/mvc/Facade.h"

namespace skiff::shell {

// Binds the layers and shows the splash for 2.5 s (fade in 0.5 s, hold,
// fade out 0.5 s), then sends "Preload".
class SplashCommand : public mvc::SimpleCommand {
 public:
  void Execute(const mvc::Notification& notification) override;
};

}  // namespace skiff::shell
