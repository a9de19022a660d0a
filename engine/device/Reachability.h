#pragma once
// How the device reaches the internet. The desktop build has no radio to
// ask, so it answers a local network unless a test sets the answer.
#include <optional>

#include "engine/core/TypeRegistry.h"

namespace skiff {

enum class NetworkReachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

class Reachability {
  SKIFF_STATIC_CLASS(Reachability)

 public:
  static NetworkReachability internetReachability();
  // Replaces the platform's answer (tests, simulated offline mode); an empty
  // value restores it.
  static void SetOverride(std::optional<NetworkReachability> value);
};

}  // namespace skiff
