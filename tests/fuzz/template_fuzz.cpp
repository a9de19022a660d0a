// Template JSON: any text builds an object tree or fails cleanly, and what
// was built can be copied and removed.
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Template.h"
#include "tests/fuzz/FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  skiff::Engine& engine = skiff::fuzz::SharedEngine();
  auto j = nlohmann::json::parse(std::string_view(reinterpret_cast<const char*>(data), size), nullptr, false);
  if (j.is_discarded()) return 0;
  std::string error;
  if (skiff::SceneObject* o = skiff::InstantiateTemplate(j, nullptr, &error)) {
    skiff::SceneObject* copy = skiff::Instantiate(*o);
    skiff::DestroyImmediate(o);
    skiff::DestroyImmediate(copy);
  }
  engine.Step(0.02f);
  return 0;
}

// The shared engine starts the shell, whose script state keeps library
// buffers that only Lua values point at, in LuaJIT's own allocator, which the
// leak checker cannot scan. Address errors are still caught.
extern "C" int __lsan_is_turned_off() { return 1; }
