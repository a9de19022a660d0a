#pragma once
// The on-screen debug log: the most recent lines handed to it.
// Its on-screen widget comes with the shell's UI widgets (shell/ui).
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/TypeRegistry.h"

namespace skiff::shell {

class UIDebug {
  SKIFF_STATIC_CLASS(UIDebug)

 public:
  static constexpr size_t MAX_LINES = 30;
  // Splits `text` at line feeds; only the newest MAX_LINES lines are kept.
  static void Log(std::string_view text);
  // Oldest first.
  static std::vector<std::string> Lines();
  static void Clear();
};

}  // namespace skiff::shell
