/*
 * Puts the device classes and their enumerations into the type registry, so that lookups by name
 * can find them.
 */
#include "engine/device/DeviceTypes.h"

#include "engine/device/Handheld.h"
#include "engine/device/Reachability.h"

namespace skiff {
void RegisterDeviceTypes() {
  // Called for its side effect: the first call declares the class, later ones return the stored
  // pointer.
  Handheld::StaticType();
  Reachability::StaticType();
  // Enumerations have no such guard, but a repeated call clears the values before refilling them.
  DeclareEnum<NetworkReachability>("NetworkReachability",
                                   {{"NotReachable", NetworkReachability::NotReachable},
                                    {"ViaCarrierDataNetwork", NetworkReachability::ViaCarrierDataNetwork},
                                    {"ViaLocalAreaNetwork", NetworkReachability::ViaLocalAreaNetwork}});
  DeclareEnum<FullScreenMovieControlMode>("FullScreenMovieControlMode",
                                          {{"Full", FullScreenMovieControlMode::Full},
                                           {"Minimal", FullScreenMovieControlMode::Minimal},
                                           {"CancelOnInput", FullScreenMovieControlMode::CancelOnInput},
                                           {"Hidden", FullScreenMovieControlMode::Hidden}});
}
}  // namespace skiff
