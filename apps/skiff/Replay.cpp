/*
 * Parses a text script of input events into sections, each mapping a frame number to the events
 * due in it. Load reads a file and hands its text to Parse, which goes line by line; an "after"
 * line opens a new section, and the event lines below it go there. Lookups then read the sections
 * without changing them. There is at least one section at all times, which the lookups on the
 * first section rely on.
 */
#include "apps/skiff/Replay.h"

#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

namespace skiff::app {
namespace {

constexpr int64_t MAX_FRAME = 1'000'000'000;
constexpr std::streamoff MAX_FILE = 16 << 20;

// Gives 0 for an unknown name, which Parse reports as an error. Names longer than one character
// are matched without regard to case.
int KeyCode(std::string name) {
  static const std::map<std::string, int> named = {
      {"escape", PlatformKey::ESCAPE},       {"back", PlatformKey::ESCAPE},   {"return", PlatformKey::RETURN},
      {"enter", PlatformKey::RETURN},        {"space", PlatformKey::SPACE},   {"tab", PlatformKey::TAB},
      {"backspace", PlatformKey::BACKSPACE}, {"delete", PlatformKey::DELETE}, {"up", PlatformKey::UP},
      {"down", PlatformKey::DOWN},           {"left", PlatformKey::LEFT},     {"right", PlatformKey::RIGHT},
      {"home", PlatformKey::HOME},           {"end", PlatformKey::END},
  };
  if (name.size() > 1)
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (auto it = named.find(name); it != named.end()) return it->second;
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
    const int n = std::atoi(name.c_str() + 1);
    // Converting the number back and comparing refuses forms such as "f05" or "f1x". "f5" gives F1
    // + 4, so the F key codes must stay consecutive.
    if (n >= 1 && n <= 12 && std::to_string(n) == name.substr(1)) return PlatformKey::F1 + n - 1;
  }
  if (name.size() == 1 && name[0] > 32 && name[0] < 127) {
    const char c = name[0];
    // Letters share one code whatever their case: "A" and "a" both give 97.
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
  }
  return 0;
}

}  // namespace

// Returns a reference to a shared empty list when nothing is due. A reference to real events is
// valid only until the next Parse, which replaces the sections.
const std::vector<PlatformEvent>& Replay::EventsAt(size_t section, int64_t frame) const {
  static const std::vector<PlatformEvent> none;
  if (section >= mSections.size()) return none;
  const auto& events = mSections[section].events;
  auto it = events.find(frame);
  return it == events.end() ? none : it->second;
}

int64_t Replay::lastFrame() const {
  const auto& events = mSections[0].events;
  // The map is ordered by frame, so its last entry is the highest, wherever it stood in the file.
  // A tap in frame 5 gives 6, as its release counts.
  return events.empty() ? 0 : events.rbegin()->first;
}

size_t Replay::size() const {
  size_t n = 0;
  for (const Section& section : mSections)
    for (const auto& [frame, events] : section.events) n += events.size();
  // Counts stored events, not lines: a tap or a key adds two.
  return n;
}

bool Replay::Load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + path;
    return false;
  }
  in.seekg(0, std::ios::end);
  // The message spells out the limit, so it must change together with MAX_FILE.
  if (in.tellg() > MAX_FILE) {
    *error = path + " is larger than 16 MiB";
    return false;
  }
  in.seekg(0);
  std::stringstream text;
  text << in.rdbuf();
  return Parse(text.str(), error);
}

bool Replay::Parse(const std::string& text, std::string* error) {
  // Drops whatever an earlier call had loaded.
  mSections.assign(1, Section{});
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto fail = [&](const std::string& why) {
      *error = "line " + std::to_string(number) + ": " + why;
      // Discards the sections read so far, so a failed parse leaves an empty script rather than
      // half of one.
      mSections.assign(1, Section{});
      return false;
    };
    std::istringstream in(line);
    std::string first;
    if (!(in >> first) || first[0] == '#') continue;
    if (first == "after") {
      std::string marker;
      // Takes the rest of the line, inner and trailing spaces included.
      std::getline(in >> std::ws, marker);
      if (marker.empty()) return fail("after needs the text of a log line to wait for");
      mSections.push_back({marker, {}});
      continue;
    }
    int64_t frame = 0;
    try {
      size_t used = 0;
      frame = std::stoll(first, &used);
      // stoll stops at the first character that is not a digit, so "12x" is caught here; "abc" and
      // numbers too large throw and are caught below.
      if (used != first.size()) return fail("the frame \"" + first + "\" is not a whole number");
    } catch (...) {
      return fail("the frame \"" + first + "\" is not a whole number");
    }
    if (frame < 1 || frame > MAX_FRAME) return fail("the frame must be from 1 to " + std::to_string(MAX_FRAME));
    std::string kind;
    if (!(in >> kind)) return fail("an event kind must follow the frame");

    // Adds to the newest section. Frames may come in any order in the file, while events of the
    // same frame keep the file's order.
    auto add = [&](int64_t at, const PlatformEvent& e) { mSections.back().events[at].push_back(e); };
    if (kind == "down" || kind == "move" || kind == "up" || kind == "tap") {
      PlatformEvent e;
      if (!(in >> e.x >> e.y) || !std::isfinite(e.x) || !std::isfinite(e.y))
        return fail(kind + " needs a position: X Y");
      int pointer = -1;
      if (in >> pointer) {
        if (pointer < 0) return fail("a finger id is 0 or more");
        e.pointerId = pointer;
        // Only an explicit id makes the event a touch, even id 0.
        e.touch = true;
      } else if (!in.eof()) {
        // Reaching the end of the line means the id was simply left out; stopping earlier means
        // something unreadable stands there.
        return fail("the finger id is not a whole number");
      }
      std::string rest;
      // Refuses leftovers: "5 tap 10 20 1 9" fails on the 9.
      if (in.clear(), in >> rest) return fail("unexpected \"" + rest + "\"");
      if (kind == "tap") {
        // The release goes into the next frame, which would pass MAX_FRAME.
        if (frame == MAX_FRAME) return fail("a tap needs a frame after it");
        e.type = PlatformEventType::PointerDown;
        add(frame, e);
        // The same event is reused, so the release has the position and finger of the press.
        e.type = PlatformEventType::PointerUp;
        add(frame + 1, e);
      } else {
        e.type = kind == "down" ? PlatformEventType::PointerDown
                 : kind == "up" ? PlatformEventType::PointerUp
                                : PlatformEventType::PointerMove;
        add(frame, e);
      }
    } else if (kind == "key" || kind == "keydown" || kind == "keyup") {
      std::string name, rest;
      if (!(in >> name)) return fail(kind + " needs a key name");
      if (in >> rest) return fail("unexpected \"" + rest + "\"");
      PlatformEvent e;
      e.key = KeyCode(name);
      if (!e.key) return fail("unknown key \"" + name + "\"");
      if (kind == "key" && frame == MAX_FRAME) return fail("a key needs a frame after it");
      e.type = kind == "keyup" ? PlatformEventType::KeyUp : PlatformEventType::KeyDown;
      add(frame, e);
      if (kind == "key") {
        e.type = PlatformEventType::KeyUp;
        add(frame + 1, e);
      }
    } else if (kind == "text") {
      std::string words;
      // Spaces before the words are skipped, but those within and after them are typed.
      std::getline(in >> std::ws, words);
      if (words.empty()) return fail("text needs something to type");
      PlatformEvent e;
      e.type = PlatformEventType::Text;
      e.text = words;
      add(frame, e);
    } else {
      return fail("unknown event \"" + kind + "\" (down, move, up, tap, key, keydown, keyup, text)");
    }
  }
  // Text with no events is valid too, and leaves one empty section.
  return true;
}

}  // namespace skiff::app
