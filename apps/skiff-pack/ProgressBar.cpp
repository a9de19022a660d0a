/*
 * Counts steps and shows them on standard error. Step advances the count and passes to Draw, which
 * either redraws one terminal line or logs at each new tenth; Finish ends a line that Draw left
 * open.
 */
#include "apps/skiff-pack/ProgressBar.h"

#include <cstdio>

#include <unistd.h>

namespace skiff::pack {

ProgressBar::ProgressBar(std::string title, size_t total, bool quiet)
    : mTitle(std::move(title)), mTotal(total), mQuiet(quiet), mTerminal(isatty(STDERR_FILENO) == 1) {}

void ProgressBar::Step(const std::string& label) {
  if (mDone < mTotal) ++mDone;
  if (!mQuiet) Draw(label);
}

void ProgressBar::Draw(const std::string& label) {
  constexpr int WIDTH = 30;
  const double fraction = mTotal ? static_cast<double>(mDone) / static_cast<double>(mTotal) : 1.0;
  const int percent = static_cast<int>(fraction * 100);
  if (!mTerminal) {
    // With 200 steps the first one logs 0%, then nothing appears until step 20 reaches 10%.
    if (percent / 10 == mLastTenth) return;
    mLastTenth = percent / 10;
    std::fprintf(stderr, "%s %3d%% (%zu/%zu) %s\n", mTitle.c_str(), percent, mDone, mTotal, label.c_str());
    return;
  }
  const int filled = static_cast<int>(fraction * WIDTH);
  std::string bar(static_cast<size_t>(filled), '#');
  bar.append(static_cast<size_t>(WIDTH - filled), '.');
  // The tail of a long label is kept: 3 dots and 37 characters fill the 40 columns, whose padding
  // wipes the previous label.
  std::string shown = label.size() > 40 ? "..." + label.substr(label.size() - 37) : label;
  std::fprintf(stderr, "\r%s [%s] %3d%% (%zu/%zu) %-40s", mTitle.c_str(), bar.c_str(), percent, mDone, mTotal,
               shown.c_str());
  std::fflush(stderr);
  mOpenLine = true;
}

void ProgressBar::Finish() {
  if (mOpenLine) std::fputc('\n', stderr);
  mOpenLine = false;
}

}  // namespace skiff::pack
