#pragma once
// The engine console: log lines with a level and no prefix. Anyone may
// subscribe (the program prints them, tests assert on them).
#include <functional>
#include <string>
#include <string_view>

namespace skiff {

enum class LogLevel { Info, Warning, Error };

class Console {
 public:
  using Listener = std::function<void(LogLevel, const std::string&)>;
  static void Write(LogLevel level, std::string_view text);
  static void Log(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  // Listeners run on the writing thread, one line at a time.
  static int Subscribe(Listener listener);
  static void Unsubscribe(int id);
};

}  // namespace skiff
