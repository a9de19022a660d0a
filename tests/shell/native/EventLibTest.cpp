/*
 * Checks an event that calls its connected handlers in order. The same handler may be connected
 * several times, and Disconnect recognises it by identity, not by what it does. Fire works on the
 * list as it was when it started, so handlers and other threads may change the list meanwhile.
 */
#include "shell/native/EventLib.h"

#include <gtest/gtest.h>

#include <thread>

namespace skiff::shell {
namespace {

using Handler = EventLib::EventHandler;

// Each call of named makes a new handler with its own identity. The handlers keep a pointer to the
// recorder, so it must outlive them and not be moved.
struct Recorder {
  std::vector<std::string> calls;
  Handler named(std::string tag) {
    return Handler([this, tag](const std::any& d) { calls.push_back(tag + ":" + std::any_cast<std::string>(d)); });
  }
};

TEST(EventLib, FiresInConnectionOrderAndDisconnectsTheLatestOccurrence) {
  EventLib ev("changed");
  EXPECT_EQ(ev.Name(), "changed");
  ev.Fire(std::string("nobody"));  // no handler: nothing happens
  ev.DisconnectAll();

  Recorder r;
  const Handler a = r.named("a"), b = r.named("b");
  ev.Connect(a);
  ev.Connect(b);
  ev.Connect(a);
  ev.Fire(std::string("1"));
  EXPECT_EQ(r.calls, (std::vector<std::string>{"a:1", "b:1", "a:1"}));

  r.calls.clear();
  ev.Disconnect(a);  // the second a goes, the first keeps its place
  ev.Fire(std::string("2"));
  EXPECT_EQ(r.calls, (std::vector<std::string>{"a:2", "b:2"}));

  r.calls.clear();
  ev.Disconnect(r.named("a"));  // an equal-looking but different handler is not connected
  ev.Disconnect(a);
  // Only b is left by now, so this second call finds nothing and changes nothing.
  ev.Disconnect(a);
  ev.Fire(std::string("3"));
  EXPECT_EQ(r.calls, (std::vector<std::string>{"b:3"}));

  r.calls.clear();
  ev.DisconnectAll();
  ev.Fire(std::string("4"));
  EXPECT_TRUE(r.calls.empty());
  EXPECT_EQ(ev.HandlerCount(), 0u);
}

TEST(EventLib, HandlersMayChangeTheListWhileItFires) {
  EventLib ev("tick");
  std::vector<std::string> calls;
  Handler late([&](const std::any&) { calls.push_back("late"); });
  // Declared before it is assigned, because the lambda refers to self in order to disconnect it.
  Handler self;
  self = Handler([&](const std::any&) {
    calls.push_back("self");
    ev.Disconnect(self);
    ev.Connect(late);
  });
  Handler wiper([&](const std::any&) {
    calls.push_back("wiper");
    ev.DisconnectAll();
  });
  Handler after([&](const std::any&) { calls.push_back("after"); });
  ev.Connect(self);
  ev.Connect(wiper);
  ev.Connect(after);
  // The running Fire keeps the list it started with.
  ev.Fire({});
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "wiper", "after"}));
  calls.clear();
  // The first Fire connected late, but the wiper then removed it with the rest.
  ev.Fire({});
  EXPECT_TRUE(calls.empty());

  ev.Connect(self);
  ev.Fire({});
  ev.Fire({});
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "late"}));
}

TEST(EventLib, ConnectsFromSeveralThreadsAreAllKept) {
  EventLib ev("many");
  std::atomic<int> fired{0};
  const Handler h([&](const std::any&) { fired.fetch_add(1); });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        ev.Connect(h);
        ev.Connect(h);
        ev.Disconnect(h);
        ev.Fire({});
      }
    });
  for (auto& t : threads) t.join();
  // Each round adds two entries and removes one, so four threads with 200 rounds leave 800.
  EXPECT_EQ(ev.HandlerCount(), 800u);
  // The count from the threads' own calls depends on timing, so it is reset before the final Fire.
  fired = 0;
  ev.Fire({});
  EXPECT_EQ(fired.load(), 800);
}

}  // namespace
}  // namespace skiff::shell
