#pragma once
// Input recorded by frame for `skiff --replay FILE`. One event a line:
//
//   FRAME down X Y [POINTER]    a press (POINTER: a finger id; none: the mouse)
//   FRAME move X Y [POINTER]
//   FRAME up X Y [POINTER]
//   FRAME tap X Y [POINTER]     a press in FRAME, its release in the next
//   FRAME key NAME              a key pressed in FRAME, released in the next
//   FRAME keydown NAME / keyup NAME
//   FRAME text WORDS...         text typed (the rest of the line)
//
// FRAME counts the frames run, from 1. X and Y are screen pixels from the
// bottom-left corner. NAME is a printable character or one of escape (also
// back), return (enter), space, tab, backspace, delete, up, down, left,
// right, home, end, f1 to f12. Blank lines and lines starting with # are
// skipped.
//
//   after TEXT                  the lines below count their frames from the
//                               frame in which a log line containing TEXT
//                               was written (looked for once the lines
//                               above began), so that input can wait for a
//                               screen however long loading took
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"

namespace skiff::app {

class Replay {
 public:
  // False with a one-line reason ("line 3: ...") in `error`.
  bool Parse(const std::string& text, std::string* error);
  // Reads and parses a file (at most a few MiB).
  bool Load(const std::string& path, std::string* error);

  // The events of one frame of the lines before any "after", in the
  // file's order.
  const std::vector<PlatformEvent>& EventsAt(int64_t frame) const { return EventsAt(0, frame); }
  // The events of one frame of a section: 0 the lines before any "after",
  // then one per "after" line.
  const std::vector<PlatformEvent>& EventsAt(size_t section, int64_t frame) const;
  size_t sections() const { return mSections.size(); }
  // The text section `section` waits for ("" for the first).
  const std::string& marker(size_t section) const { return mSections[section].after; }
  // The last frame with an event in the first section; 0 when there is none.
  int64_t lastFrame() const;
  size_t size() const;

 private:
  struct Section {
    std::string after;
    std::map<int64_t, std::vector<PlatformEvent>> events;
  };
  std::vector<Section> mSections{1};
};

}  // namespace skiff::app
