/*
 * Describes the manager base to scripts. Constructing a manager calls AppFacade::Instance, which
 * creates the facade if there is none yet.
 */
#include "shell/core/Manager.h"

#include "shell/core/AppFacade.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(Manager, Behaviour::StaticType()) {
  t.describe("Base of the managers: components on the main object, found by their type name.");
  t.field("isInit", &Manager::isInit, "Whether Initialize ran.");
  t.method("Initialize", &Manager::Initialize, "Sets the manager up.");
}

Manager::Manager() : facade(AppFacade::Instance()) {}

}  // namespace skiff::shell
