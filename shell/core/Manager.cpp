#include "shell/core/Manager.h"

#include "shell/core/AppFacade.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(Manager, Behaviour::StaticType()) { t.field("isInit", &Manager::isInit); }

Manager::Manager() : facade(AppFacade::Instance()) {}

}  // namespace skiff::shell
