/*
 * Passes progress and finish notifications on to the loading view as its data. The body is not
 * looked at here; its type is checked when the view commits it.
 */
#include "shell/core/PreloadMediator.h"

#include "shell/core/NotiConst.h"
#include "shell/core/PreloadView.h"

namespace skiff::shell {

PreloadMediator::PreloadMediator(PreloadView* view) : mvc::Mediator(NAME, view) {}

std::vector<std::string> PreloadMediator::ListNotificationInterests() const {
  return {NotiConst::UPDATE_PROGRESS, NotiConst::UPDATE_FINISH};
}

void PreloadMediator::HandleNotification(const mvc::Notification& n) {
  if (n.Name() != NotiConst::UPDATE_PROGRESS && n.Name() != NotiConst::UPDATE_FINISH) return;
  if (PreloadView* v = View()) v->setData(n.Body());
}

PreloadView* PreloadMediator::View() const { return dynamic_cast<PreloadView*>(ViewComponent()); }

}  // namespace skiff::shell
