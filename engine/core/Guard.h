#pragma once
// Runs hooks, callbacks and tasks so that nothing they throw goes further:
// the failure is logged as an error and the caller goes on.
#include <exception>
#include <string>
#include <utility>

namespace skiff {

class Object;

namespace detail {
void LogGuardFailure(const std::string& line);
std::string HookFailure(const Object* who, const char* hook, const char* what);
}  // namespace detail

// Runs `f`. What it throws is logged: `describe(message)` gives the line,
// with the exception's message, or null for something that is not a
// std::exception. False when `f` threw. The line is only built on failure.
template <class F, class Describe>
bool Guard(F&& f, Describe&& describe) {
  try {
    std::forward<F>(f)();
    return true;
  } catch (const std::exception& e) {
    detail::LogGuardFailure(describe(e.what()));
  } catch (...) {
    detail::LogGuardFailure(describe(nullptr));
  }
  return false;
}

// A hook of `who` (null: a system's): "Exception in <Type>.<hook>: <message>".
template <class F>
bool GuardHook(const Object* who, const char* hook, F&& f) {
  return Guard(std::forward<F>(f), [&](const char* what) { return detail::HookFailure(who, hook, what); });
}

}  // namespace skiff
