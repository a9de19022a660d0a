// config.txt text: any bytes parse without failing, and every stored key and
// value is free of spaces and '#'.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/core/Config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using skiff::shell::Config;
  Config::Set(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& [k, v] : Config::dict) {
    if (k.find(' ') != std::string::npos || v.find(' ') != std::string::npos) std::abort();
    if (k.find('#') != std::string::npos || v.find('#') != std::string::npos) std::abort();
  }
  return 0;
}
