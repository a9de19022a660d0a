/*
 * Sets a panel's size delta from the summed size deltas of its listed children plus an offset.
 * Nothing is recomputed on its own: after children, offsets or switches change, Caculate has to be
 * called again. The panel present at start is remembered so that Resetting can return to it.
 */
#include "shell/ui/UIContentSize.h"

#include "engine/core/Console.h"
#include "engine/core/SceneObject.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UIContentSize, Behaviour::StaticType()) {
  t.describe("Sizes a panel to the sum of its listed children's sizes.");
  t.field("targetRect", &UIContentSize::targetRect, "The panel sized.");
  t.field("childRect", &UIContentSize::childRect, "The children summed; inactive ones do not count.");
  t.field("heigthOffset", &UIContentSize::heigthOffset, "Added to the summed height.");
  t.field("widthOffset", &UIContentSize::widthOffset, "Added to the summed width.");
  t.field("elideWidth", &UIContentSize::elideWidth, "Also set the width.");
  t.field("firstHight", &UIContentSize::firstHight, "The least height when elideFirst is set.");
  t.field("elideFirst", &UIContentSize::elideFirst, "Apply firstHight as the least height.");
  t.method("AddRect", &UIContentSize::AddRect, "Adds a child to the sum.").params("rect");
  t.method("Caculate", &UIContentSize::Caculate, "Sizes the panel to the sum.");
  t.method("Resetting", &UIContentSize::Resetting, "Back to the panel it started with, and no offsets.");
}

namespace {
// Counted: live, and its own object switched on.
bool Counts(const RectTransform* r) { return r && r->gameObject()->activeSelf(); }
}  // namespace

void UIContentSize::OnStart() {
  if (!targetRect) Console::Error("Parent Is Null");
  mStartRect = targetRect;
}

void UIContentSize::AddRect(RectTransform* rect) {
  // Null is ignored, but a child added twice is listed twice and counts twice.
  if (rect) childRect.emplace_back(rect);
}

float UIContentSize::SummedHeight() const {
  float sum = 0;
  for (const auto& c : childRect)
    if (const RectTransform* r = c.get(); Counts(r)) sum += r->sizeDelta().y;
  sum += heigthOffset;
  // The offset is part of the compared sum: children of 40 and 60 with an offset of 10 give 110,
  // and a firstHight of 150 then wins.
  if (elideFirst && firstHight > sum) return firstHight;
  return sum;
}

float UIContentSize::SummedWidth() const {
  float sum = 0;
  for (const auto& c : childRect)
    if (const RectTransform* r = c.get(); Counts(r)) sum += r->sizeDelta().x;
  return sum + widthOffset;
}

void UIContentSize::Caculate() {
  RectTransform* target = targetRect.get();
  if (!target) return;
  // The zero height is a placeholder; the next line keeps this width and writes the real height.
  if (elideWidth) target->setSizeDelta({SummedWidth(), 0});
  target->setSizeDelta({target->sizeDelta().x, SummedHeight()});
}

void UIContentSize::Resetting() {
  // Needs OnStart to have run, since mStartRect is empty until then. The child list and the
  // switches stay, and the panel is not resized here.
  targetRect = mStartRect;
  heigthOffset = 0;
  widthOffset = 0;
}

}  // namespace skiff::shell
