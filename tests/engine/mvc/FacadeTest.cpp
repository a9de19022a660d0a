/*
 * Sends notifications through a Facade and checks which commands and mediators hear them, and in
 * what order. The handlers append a line to the shared gLog, and the tests compare the whole log,
 * so a missing, extra or misplaced call shows up. Because the log outlives a test, each test
 * clears it before it starts. The facade used here also records its initialisation hooks, which
 * run once at construction and again on Reset.
 */
#include <gtest/gtest.h>

#include "engine/mvc/Facade.h"

namespace skiff::mvc {
namespace {

std::vector<std::string> gLog;

// One class serves both A and B, so the log line carries the notification's name.
class Record : public SimpleCommand {
 public:
  void Execute(const Notification& n) override {
    // The cast throws std::bad_any_cast unless the body holds exactly a std::string. An empty body
    // is written as "-", giving "cmd:B:-".
    gLog.push_back("cmd:" + n.Name() + ":" + (n.Body().has_value() ? std::any_cast<std::string>(n.Body()) : "-"));
    if (n.Name() == "A") SendNotification("B");  // nested sends run before the outer send returns
  }
};

class Listener : public Mediator {
 public:
  Listener(std::string name, std::vector<std::string> interests) : Mediator(std::move(name)), mInterests(interests) {}
  std::vector<std::string> ListNotificationInterests() const override { return mInterests; }
  void HandleNotification(const Notification& n) override {
    gLog.push_back(MediatorName() + ":" + n.Name());
    // Changes the registrations in the middle of a delivery: "second" also listens to C and is
    // still waiting for its turn.
    if (MediatorName() == "first" && n.Name() == "C") facade()->RemoveMediator("second");
  }

 private:
  std::vector<std::string> mInterests;
};

class TestFacade : public Facade {
 public:
  // The virtual hooks reach the overrides below only because this constructor makes the call; from
  // the base constructor the base versions would run. The order vector is already constructed when
  // the body starts.
  TestFacade() { InitializeFacade(); }
  std::vector<std::string> order;

 protected:
  void InitializeModel() override { order.push_back("model"); }
  void InitializeController() override { order.push_back("controller"); }
  void InitializeView() override { order.push_back("view"); }
};

TEST(FacadeTest, CommandsAndMediatorsHearTheirNotifications) {
  gLog.clear();
  TestFacade f;
  EXPECT_EQ(f.order, (std::vector<std::string>{"model", "controller", "view"}));
  f.RegisterCommand<Record>("A");
  f.RegisterCommand<Record>("B");
  f.RegisterMediator(std::make_unique<Listener>("first", std::vector<std::string>{"B", "C"}));
  f.RegisterMediator(std::make_unique<Listener>("second", std::vector<std::string>{"C"}));
  // The explicit std::string matters, as a bare literal would be stored as const char* and the
  // cast in Record would throw.
  f.SendNotification("A", std::string("body"));
  // A runs its command, which sends B without a body; for B the command comes before the mediator.
  EXPECT_EQ(gLog, (std::vector<std::string>{"cmd:A:body", "cmd:B:-", "first:B"}));
  gLog.clear();
  // A mediator removed by an earlier handler is not called any more.
  f.SendNotification("C");
  EXPECT_EQ(gLog, (std::vector<std::string>{"first:C"}));
  EXPECT_NE(f.RetrieveMediator("first"), nullptr);
  EXPECT_EQ(f.RetrieveMediator("second"), nullptr);
  // Removing hands back the mediator, or null when the name is not registered.
  EXPECT_EQ(f.RemoveMediator("second"), nullptr);
  EXPECT_NE(f.RemoveMediator("first"), nullptr);
  gLog.clear();
  f.SendNotification("D");  // nobody listens
  EXPECT_TRUE(gLog.empty());
}

// Logs hearing and removal differently, so the test can tell a late delivery from a proper
// farewell.
class Removed : public Mediator {
 public:
  explicit Removed(std::string name) : Mediator(std::move(name)) {}
  std::vector<std::string> ListNotificationInterests() const override { return {"A"}; }
  void HandleNotification(const Notification&) override { gLog.push_back(MediatorName() + ":heard"); }
  void OnRemove() override { gLog.push_back(MediatorName() + ":removed"); }
};

TEST(FacadeTest, ResetDropsEveryRegistrationAndInitialisesAgain) {
  gLog.clear();
  TestFacade f;
  f.RegisterCommand<Record>("A");
  f.RegisterMediator(std::make_unique<Removed>("one"));
  f.RegisterMediator(std::make_unique<Removed>("two"));
  f.Reset();
  // Mediators are removed in reverse order of registration, and each one is told through OnRemove.
  EXPECT_EQ(gLog, (std::vector<std::string>{"two:removed", "one:removed"}));
  EXPECT_EQ(f.order, (std::vector<std::string>{"model", "controller", "view", "model", "controller", "view"}));
  EXPECT_FALSE(f.HasCommand("A"));
  EXPECT_FALSE(f.HasMediator("one"));
  gLog.clear();
  // Both the command and the mediators had asked for A, so an empty log proves that none of them
  // is still connected.
  f.SendNotification("A");
  EXPECT_TRUE(gLog.empty());
}

}  // namespace
}  // namespace skiff::mvc
