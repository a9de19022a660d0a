#include "engine/device/Handheld.h"

namespace skiff {

SKIFF_DEFINE_STATIC_CLASS(Handheld) {
  t.describe("Full-screen movie playback.");
  t.staticMethod(
      "PlayFullScreenMovie", +[](const std::string& path) { return Handheld::PlayFullScreenMovie(path); },
      "Plays a movie (relative to the streaming assets) over everything; returns when it ended, false "
      "when none could be shown.");
  t.staticMethod(
      "PlayFullScreenMovie",
      +[](const std::string& path, Color bgColor) { return Handheld::PlayFullScreenMovie(path, bgColor); });
  t.staticMethod("PlayFullScreenMovie", &Handheld::PlayFullScreenMovie);
}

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
