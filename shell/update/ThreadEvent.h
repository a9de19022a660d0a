#pragma once
#include <any>
#include <string>
#include <vector>

namespace skiff::shell {

// A job for the worker thread: its key and its parameters (plain values
// only, they cross threads).
class ThreadEvent {
 public:
  std::string Key;
  std::vector<std::any> evParams;
};

}  // namespace skiff::shell
