#pragma once
// The notification hub: commands run by notification name, mediators hear
// the names they are interested in.
#include <any>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/mvc/Notification.h"

namespace skiff::mvc {

class Facade;

// Base of commands and mediators: the way to the facade.
class Notifier {
 public:
  virtual ~Notifier() = default;
  Facade* facade() const;
  void SendNotification(const std::string& name, std::any body = {}, const std::string& type = {}) const;
};

class ICommand : public Notifier {
 public:
  virtual void Execute(const Notification& notification) = 0;
};

// A command with one operation; a fresh object runs for every notification.
class SimpleCommand : public ICommand {
 public:
  void Execute(const Notification&) override {}
};

class Mediator : public Notifier {
 public:
  explicit Mediator(std::string name, Object* viewComponent = nullptr) : mName(std::move(name)), mView(viewComponent) {}
  const std::string& MediatorName() const { return mName; }
  // The view component, or null once it was destroyed.
  Object* ViewComponent() const { return mView.get(); }
  void SetViewComponent(Object* v) { mView = v; }
  virtual std::vector<std::string> ListNotificationInterests() const { return {}; }
  virtual void HandleNotification(const Notification&) {}
  virtual void OnRegister() {}
  virtual void OnRemove() {}

 private:
  std::string mName;
  ObjectRef<Object> mView;
};

class Facade {
 public:
  Facade();
  virtual ~Facade();
  Facade(const Facade&) = delete;
  Facade& operator=(const Facade&) = delete;

  // The facade that notifiers reach; the last one constructed.
  static Facade* Instance();
  // Guards creation of facade singletons.
  static std::mutex& StaticLock();

  using CommandFactory = std::function<std::unique_ptr<ICommand>()>;
  void RegisterCommand(const std::string& name, CommandFactory factory);
  template <class C>
  void RegisterCommand(const std::string& name) {
    RegisterCommand(name, [] { return std::unique_ptr<ICommand>(new C()); });
  }
  void RemoveCommand(const std::string& name);
  bool HasCommand(const std::string& name) const;

  // A mediator with the same name replaces nothing: the first stays.
  void RegisterMediator(std::unique_ptr<Mediator> mediator);
  Mediator* RetrieveMediator(const std::string& name) const;
  std::unique_ptr<Mediator> RemoveMediator(const std::string& name);
  bool HasMediator(const std::string& name) const;

  // Runs the command registered for the name, then tells the interested
  // mediators, before returning.
  void SendNotification(const std::string& name, std::any body = {}, const std::string& type = {});
  void NotifyObservers(const Notification& n);

  // Back to a new facade: every command and mediator is dropped (mediators,
  // last registered first, get OnRemove), then the initialisation runs again.
  virtual void Reset();

 protected:
  // Construction order of the framework: model, controller, view. Derived
  // facades call InitializeFacade() from their constructor.
  void InitializeFacade();
  virtual void InitializeModel() {}
  virtual void InitializeController() {}
  virtual void InitializeView() {}

 private:
  std::unordered_map<std::string, CommandFactory> mCommands;
  std::vector<std::unique_ptr<Mediator>> mMediators;  // in registration order
};

}  // namespace skiff::mvc
