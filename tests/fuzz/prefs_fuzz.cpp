// The preferences file: any bytes load (or reset), every key reads as each
// kind without failing, and what is saved reads back the same.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Files.h"
#include "engine/core/Prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // In memory where there is a memory file system: two saves per input.
  static const std::string path = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                  "/skiff-fuzz-prefs-" + std::to_string(::getpid()) + ".json";
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!skiff::files::WriteAtomic(path, text)) return 0;
  // The keys the file names, as far as it is JSON at all.
  std::vector<std::string> keys = {"", "x"};
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_object())
    for (const auto& [k, v] : j.items())
      if (k != "fuzz-bytes") keys.push_back(k);

  skiff::PrefsStore store(path);
  struct Read {
    int i;
    float f;
    std::string s;
    bool has;
  };
  std::vector<Read> before;
  for (const auto& k : keys)
    before.push_back({store.GetInt(k, -7), store.GetFloat(k, -7.5f), store.GetString(k, "-"), store.HasKey(k)});
  store.SetString("fuzz-bytes", text.substr(0, 16));
  store.Save();
  skiff::PrefsStore again(path);
  for (size_t n = 0; n < keys.size(); ++n) {
    const auto& k = keys[n];
    const Read& r = before[n];
    const float f = again.GetFloat(k, -7.5f);
    if (again.GetInt(k, -7) != r.i || again.HasKey(k) != r.has || again.GetString(k, "-") != r.s) std::abort();
    // JSON has no infinity (a number too big for a double reads as one).
    if (!(f == r.f || !std::isfinite(r.f))) std::abort();
  }
  return 0;
}
