#include "engine/device/Handheld.h"

namespace skiff {
namespace {
std::vector<MovieRequest>& store() {
  static std::vector<MovieRequest> s;
  return s;
}
}  // namespace

bool Handheld::PlayFullScreenMovie(const std::string& path, Color bgColor, FullScreenMovieControlMode controlMode) {
  store().push_back({path, bgColor, controlMode});
  // No video output here: the movie has ended by the time we return.
  return true;
}

const std::vector<MovieRequest>& Handheld::requests() { return store(); }

void Handheld::ClearRequests() { store().clear(); }

}  // namespace skiff
