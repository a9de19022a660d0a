#pragma once
#include <any>
#include <string>

namespace skiff::shell {

// An event record: a name and an optional parameter. Plain values only, so
// it may cross from a worker thread.
class NotiData {
 public:
  NotiData(std::string name, std::any param) : evName(std::move(name)), evParam(std::move(param)) {}
  std::string evName;
  std::any evParam;
};

}  // namespace skiff::shell
