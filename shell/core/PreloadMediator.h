#pragma once
#include "engine/mvc/Facade.h"

namespace skiff::shell {

class PreloadView;

// Hands "UpdateProgress" and "UpdateFinish" bodies to the preload view.
class PreloadMediator : public mvc::Mediator {
 public:
  static constexpr const char* NAME = "PreloadMediator";
  explicit PreloadMediator(PreloadView* view);
  std::vector<std::string> ListNotificationInterests() const override;
  void HandleNotification(const mvc::Notification& notification) override;

 private:
  PreloadView* View() const;
};

}  // namespace skiff::shell
