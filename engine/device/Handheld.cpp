/*
 * Exposes movie playback to scripts and records each request in a system of the running engine
 * instead of showing anything. Without an engine there is nowhere to record, so requests are
 * dropped and the list reads as empty.
 */
#include "engine/device/Handheld.h"

#include "engine/core/Engine.h"

namespace skiff {

SKIFF_DEFINE_STATIC_CLASS(Handheld) {
  t.describe("Full-screen movie playback.");
  // A function pointer carries no default arguments, so each shorter call needs its own overload.
  // The unary plus turns the lambda into the plain function pointer that staticMethod deduces its
  // types from.
  t.staticMethod(
       "PlayFullScreenMovie", +[](const std::string& path) { return Handheld::PlayFullScreenMovie(path); },
       "Plays a movie (relative to the streaming assets) over everything; returns when it ended, false "
       "when none could be shown.")
      .params("path");
  t.staticMethod(
       "PlayFullScreenMovie",
       +[](const std::string& path, Color bgColor) { return Handheld::PlayFullScreenMovie(path, bgColor); })
      .params("path", "bgColor");
  t.staticMethod("PlayFullScreenMovie", &Handheld::PlayFullScreenMovie).params("path", "bgColor", "controlMode");
}

namespace {
// The requests are the running engine's record.
struct MovieRequests : EngineSystem {
  explicit MovieRequests(Engine&) {}
  std::vector<MovieRequest> list;
};
MovieRequests* store() {
  Engine* e = Engine::Instance();
  return e ? &e->System<MovieRequests>() : nullptr;
}
}  // namespace

bool Handheld::PlayFullScreenMovie(const std::string& path, Color bgColor, FullScreenMovieControlMode controlMode) {
  if (MovieRequests* s = store()) s->list.push_back({path, bgColor, controlMode});
  // No video output here: the movie has ended by the time we return.
  return true;
}

const std::vector<MovieRequest>& Handheld::requests() {
  // Static, so the returned reference outlives the call when no engine is running.
  static const std::vector<MovieRequest> none;
  MovieRequests* s = store();
  return s ? s->list : none;
}

void Handheld::ClearRequests() {
  if (MovieRequests* s = store()) s->list.clear();
}

}  // namespace skiff
