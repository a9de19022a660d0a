/*
 * Answers how the device is connected, from an override if one is set and otherwise with a fixed
 * local network.
 */
#include "engine/device/Reachability.h"

#include <atomic>

namespace skiff {

SKIFF_DEFINE_STATIC_CLASS(Reachability) {
  t.describe("How the device reaches the internet.");
  // The null setter makes the property read-only to scripts.
  t.staticProperty("internetReachability", &Reachability::internetReachability, nullptr,
                   "A NetworkReachability value.");
}

namespace {
// -1: no override; otherwise the enum value. Read from any thread.
std::atomic<int> gOverride{-1};
}  // namespace

NetworkReachability Reachability::internetReachability() {
  // Loaded once, so the test and the cast see the same value even if another thread changes the
  // override between them.
  const int o = gOverride.load();
  if (o >= 0) return static_cast<NetworkReachability>(o);
  return NetworkReachability::ViaLocalAreaNetwork;
}

void Reachability::SetOverride(std::optional<NetworkReachability> value) {
  gOverride.store(value ? static_cast<int>(*value) : -1);
}

}  // namespace skiff
