/*
 * Turns a PreloadViewData into a text and a bar's fill. OnStart must look up both children before
 * it calls the base, which may commit at once.
 */
#include "shell/core/PreloadView.h"

#include <cmath>

#include "engine/core/Console.h"
#include "shell/core/PreloadViewData.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(PreloadView, BaseView::StaticType()) {
  t.describe("The loading view: one text line and one progress bar.");
}

void PreloadView::OnStart() {
  mText = FindChild<Text>("Progress/Text");
  mProgress = FindChild<Image>("Progress/Slider");
  BaseView::OnStart();
}

void PreloadView::CommitData() {
  const auto* d = std::any_cast<PreloadViewData>(&mData);
  if (!d) {
    Console::Error("PreloadView: the data is not a PreloadViewData");
    return;
  }
  std::string label = d->label;
  float fill = 0;
  // A negative progress leaves the label alone and the bar empty; 0.456 with the label "Loading"
  // shows "Loading... 46%" and fills the bar to 0.456.
  if (d->progress >= 0) {
    // Whole-number percentage, midpoints away from zero.
    label += "... " + std::to_string(static_cast<long long>(std::round(static_cast<double>(d->progress) * 100))) + "%";
    fill = d->progress;
  }
  if (Text* t = mText.get()) t->text = label;
  if (Image* i = mProgress.get()) i->setFillAmount(fill);
}

}  // namespace skiff::shell
