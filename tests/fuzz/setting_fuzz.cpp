// Setting.xml: any bytes are read or rejected with a reason, never crash.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/update/GameManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  skiff::shell::GameManager::Setting s;
  std::string error;
  bool ok =
      skiff::shell::GameManager::ParseSetting(std::string_view(reinterpret_cast<const char*>(data), size), s, error);
  if (!ok && error.empty()) std::abort();
  return 0;
}
