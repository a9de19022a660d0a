#pragma once
// Full-screen movie playback. The headless build has no video output: a
// request is recorded and the movie counts as ended at once, so callers
// that wait for its end go on immediately.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace skiff {

enum class FullScreenMovieControlMode { Full, Minimal, CancelOnInput, Hidden };

struct MovieRequest {
  std::string path;
  Color bgColor;
  FullScreenMovieControlMode controlMode;
};

class Handheld {
  SKIFF_STATIC_CLASS(Handheld)

 public:
  // Plays `path` (relative to the streaming assets) over everything and
  // returns when it ended. Returns false when no movie could be shown.
  static bool PlayFullScreenMovie(const std::string& path, Color bgColor = Color(0, 0, 0, 1),
                                  FullScreenMovieControlMode controlMode = FullScreenMovieControlMode::Full);
  // Every request of the running engine (since the last ClearRequests),
  // oldest first.
  static const std::vector<MovieRequest>& requests();
  static void ClearRequests();
};

}  // namespace skiff
