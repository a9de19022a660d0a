#include "shell/app/ManagerTable.h"

#include <algorithm>
#include <vector>

#include "shell/assets/AssetManager.h"
#include "shell/assets/PoolManager.h"
#include "shell/audio/AudioManager.h"
#include "shell/core/AppFacade.h"
#include "shell/native/NetworkManager.h"
#include "shell/native/TimerManager.h"
#include "shell/screen/LangManager.h"
#include "shell/script/LuaManager.h"
#include "shell/update/GameManager.h"
#include "shell/update/ThreadManager.h"

namespace skiff::shell {
namespace {

struct Row {
  void (*add)(AppFacade& app);
  IManager* (*get)(AppFacade& app);
  // Turn in the start-up command's initialisation; 0: the shell never
  // initialises it (the GameManager starts on creation, the ThreadManager
  // only works for it, the others wait for the scripts).
  int initTurn;
};

template <class T>
constexpr Row Entry(int initTurn) {
  return {[](AppFacade& app) { app.AddManager<T>(); }, [](AppFacade& app) -> IManager* { return app.GetManager<T>(); },
          initTurn};
}

// In creation order. The scripts start inside the LuaManager's Initialize:
// after language and assets, before network and audio.
constexpr Row ROWS[] = {
    Entry<LangManager>(1),   Entry<AssetManager>(2), Entry<LuaManager>(3),
    Entry<AudioManager>(5),  Entry<TimerManager>(0), Entry<NetworkManager>(4),
    Entry<ThreadManager>(0), Entry<PoolManager>(0),  Entry<GameManager>(0),
};

std::vector<const Row*> InInitializationOrder() {
  std::vector<const Row*> rows;
  for (const Row& r : ROWS)
    if (r.initTurn > 0) rows.push_back(&r);
  std::sort(rows.begin(), rows.end(), [](const Row* a, const Row* b) { return a->initTurn < b->initTurn; });
  return rows;
}

}  // namespace

void ManagerTable::AddAll(AppFacade& app) {
  for (const Row& r : ROWS) r.add(app);
}

bool ManagerTable::InitializeAll(AppFacade& app) {
  std::vector<IManager*> managers;
  for (const Row* r : InInitializationOrder()) managers.push_back(r->get(app));
  for (IManager* m : managers) {
    if (!m) continue;
    m->Initialize();
    if (!m->IsInitialized()) return false;
  }
  return true;
}

}  // namespace skiff::shell
