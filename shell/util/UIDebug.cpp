#include "shell/util/UIDebug.h"

#include <deque>
#include <mutex>

namespace skiff::shell {
namespace {
struct State {
  std::mutex mutex;  // worker threads log too
  std::deque<std::string> lines;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

SKIFF_DEFINE_STATIC_CLASS(UIDebug) {
  t.describe("The on-screen debug log: the most recent lines handed to it.");
  t.constant("MAX_LINES", UIDebug::MAX_LINES, "How many lines are kept.");
  t.staticMethod("Log", &UIDebug::Log, "Adds the text's lines.").params("text");
  t.staticMethod("Lines", &UIDebug::Lines, "The kept lines, oldest first.");
  t.staticMethod("Clear", &UIDebug::Clear, "Drops every line.");
}

void UIDebug::Log(std::string_view text) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  size_t start = 0;
  while (true) {
    const size_t lf = text.find('\n', start);
    s.lines.emplace_back(text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start));
    if (s.lines.size() > MAX_LINES) s.lines.pop_front();
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
}

std::vector<std::string> UIDebug::Lines() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return {s.lines.begin(), s.lines.end()};
}

void UIDebug::Clear() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.lines.clear();
}

}  // namespace skiff::shell
