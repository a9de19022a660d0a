/*
 * Hands each written line to the subscribed listeners in the order they subscribed; one mutex
 * guards both the list and the id counter.
 */
#include "engine/core/Console.h"

#include <mutex>
#include <utility>
#include <vector>

namespace skiff {
namespace {
struct Listeners {
  std::mutex lock;
  std::vector<std::pair<int, Console::Listener>> list;
  int nextId = 1;
};
Listeners& listeners() {
  static Listeners* l = new Listeners;  // usable until the process ends
  return *l;
}
}  // namespace

void Console::Write(LogLevel level, std::string_view text) {
  auto& l = listeners();
  std::string line(text);
  std::lock_guard guard(l.lock);
  // The lock is held while listeners run and is not recursive, so a listener must not write,
  // subscribe or unsubscribe.
  for (auto& [id, fn] : l.list) fn(level, line);
}

int Console::Subscribe(Listener listener) {
  auto& l = listeners();
  std::lock_guard guard(l.lock);
  l.list.emplace_back(l.nextId, std::move(listener));
  return l.nextId++;
}

void Console::Unsubscribe(int id) {
  auto& l = listeners();
  std::lock_guard guard(l.lock);
  std::erase_if(l.list, [id](const auto& e) { return e.first == id; });
}

}  // namespace skiff
