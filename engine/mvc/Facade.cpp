/*
 * Owns command factories by name and mediators in registration order, and delivers notifications
 * synchronously through NotifyObservers(). Notifiers reach the facade through one global pointer
 * that the constructor sets. Commands and mediator callbacks run inside these calls and may change
 * both collections, so entries are copied, moved out or looked up again around each callback.
 */
#include "engine/mvc/Facade.h"

#include <algorithm>

namespace skiff::mvc {
namespace {
Facade* gCurrent = nullptr;
}  // namespace

Facade* Notifier::facade() const { return Facade::Instance(); }

void Notifier::SendNotification(const std::string& name, std::any body, const std::string& type) const {
  // Without a living facade the notification is dropped silently.
  if (Facade* f = facade()) f->SendNotification(name, std::move(body), type);
}

Facade::Facade() { gCurrent = this; }

Facade::~Facade() {
  // A facade constructed later keeps its place when an older one is destroyed.
  if (gCurrent == this) gCurrent = nullptr;
}

Facade* Facade::Instance() { return gCurrent; }

std::mutex& Facade::StaticLock() {
  static std::mutex m;
  return m;
}

void Facade::InitializeFacade() {
  InitializeModel();
  InitializeController();
  InitializeView();
}

void Facade::RegisterCommand(const std::string& name, CommandFactory factory) { mCommands[name] = std::move(factory); }

void Facade::RemoveCommand(const std::string& name) { mCommands.erase(name); }

bool Facade::HasCommand(const std::string& name) const { return mCommands.count(name) > 0; }

void Facade::RegisterMediator(std::unique_ptr<Mediator> mediator) {
  // A rejected mediator is destroyed on return without getting OnRegister().
  if (!mediator || HasMediator(mediator->MediatorName())) return;
  mMediators.push_back(std::move(mediator));
  // Called once the mediator is stored, so it can already be retrieved by name from its own
  // OnRegister().
  mMediators.back()->OnRegister();
}

Mediator* Facade::RetrieveMediator(const std::string& name) const {
  for (auto& m : mMediators)
    if (m && m->MediatorName() == name) return m.get();
  return nullptr;
}

std::unique_ptr<Mediator> Facade::RemoveMediator(const std::string& name) {
  auto it =
      std::find_if(mMediators.begin(), mMediators.end(), [&](const auto& m) { return m && m->MediatorName() == name; });
  if (it == mMediators.end()) return nullptr;
  std::unique_ptr<Mediator> out = std::move(*it);
  // Erased before OnRemove(), so lookups made there no longer find it. The caller receives
  // ownership, and ignoring the result destroys the mediator.
  mMediators.erase(it);
  out->OnRemove();
  return out;
}

void Facade::Reset() {
  mCommands.clear();
  // Taken out first: an OnRemove may register or remove mediators.
  std::vector<std::unique_ptr<Mediator>> gone = std::move(mMediators);
  mMediators.clear();
  for (auto it = gone.rbegin(); it != gone.rend(); ++it) (*it)->OnRemove();
  // Destroyed only after the last OnRemove() has run, and before the initialisation registers new
  // mediators.
  gone.clear();
  InitializeFacade();
}

bool Facade::HasMediator(const std::string& name) const { return RetrieveMediator(name) != nullptr; }

void Facade::SendNotification(const std::string& name, std::any body, const std::string& type) {
  NotifyObservers(Notification(name, std::move(body), type));
}

void Facade::NotifyObservers(const Notification& n) {
  if (auto it = mCommands.find(n.Name()); it != mCommands.end()) {
    CommandFactory factory = it->second;  // the command may re-register
    std::unique_ptr<ICommand> cmd = factory();
    cmd->Execute(n);
  }
  // Handlers may register or remove mediators: notify the ones registered
  // now that are still registered when their turn comes.
  std::vector<std::string> names;
  // Names are collected instead of pointers, because a pointer would dangle once an earlier
  // handler removed that mediator.
  for (auto& m : mMediators) {
    auto interests = m->ListNotificationInterests();
    if (std::find(interests.begin(), interests.end(), n.Name()) != interests.end()) names.push_back(m->MediatorName());
  }
  for (const auto& nm : names)
    if (Mediator* m = RetrieveMediator(nm)) m->HandleNotification(n);
}

}  // namespace skiff::mvc
