#pragma once
// The one list of the managers the start-up adds: their creation order and
// their initialisation order both come from it. A new manager gets a row
// here and nowhere else. The LayerManager is not in it: the splash command
// adds and initialises it before any of these exist.
namespace skiff::shell {

class AppFacade;

class ManagerTable {
 public:
  // Adds every manager in creation order (the preload command). Adding the
  // GameManager, last, starts the update pipeline.
  static void AddAll(AppFacade& app);
  // Initialises the managers that have a turn, in that order (the start-up
  // command). Every one is looked up before the first is initialised. Stops
  // at the first that fails (it logged why) and gives false.
  static bool InitializeAll(AppFacade& app);
};

}  // namespace skiff::shell
