/*
 * Calls StaticType on the core types and drops the results, since the calls are made for the
 * registration they bring about.
 */
#include "shell/core/CoreTypes.h"

#include "shell/core/AppConst.h"
#include "shell/core/AppFacade.h"
#include "shell/core/BaseView.h"
#include "shell/core/Config.h"
#include "shell/core/Manager.h"
#include "shell/core/PreloadView.h"

namespace skiff::shell {
void RegisterCoreTypes() {
  Manager::StaticType();
  BaseView::StaticType();
  PreloadView::StaticType();
  AppConst::StaticType();
  Config::StaticType();
  AppFacade::StaticType();
}
}  // namespace skiff::shell
