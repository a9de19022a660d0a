#pragma once
// A one-line progress bar on standard error. On a terminal it redraws in
// place; otherwise (logs, CI) it prints a line at every tenth.
#include <cstddef>
#include <string>

namespace skiff::pack {

class ProgressBar {
 public:
  ProgressBar(std::string title, size_t total, bool quiet);
  // One more step done; `label` says what was just done.
  void Step(const std::string& label);
  // Ends the bar's line.
  void Finish();

 private:
  void Draw(const std::string& label);

  std::string mTitle;
  size_t mTotal;
  size_t mDone = 0;
  bool mQuiet;
  bool mTerminal;
  int mLastTenth = -1;
  bool mOpenLine = false;
};

}  // namespace skiff::pack
