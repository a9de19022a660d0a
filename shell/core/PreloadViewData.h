#pragma once
#include <string>

namespace skiff::shell {

// One progress report: a message, and a fraction from 0 to 1 (negative:
// the message alone).
struct PreloadViewData {
  std::string label;
  float progress = 0;
};

}  // namespace skiff::shell
