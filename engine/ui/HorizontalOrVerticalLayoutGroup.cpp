/*
 * Measures and places children along a main axis, with the axis index choosing between row and
 * column so that both share the code. Measuring sums the sizes along that axis and takes the
 * largest across it. Placing needs two passes: the share of spare room depends on all the
 * children, so every size along the axis is settled before a cursor walks through them and fixes
 * each one's position and cross size.
 */
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include <algorithm>

#include "engine/core/SceneObject.h"

namespace skiff {

SKIFF_DEFINE_TYPE(HorizontalOrVerticalLayoutGroup, LayoutGroup::StaticType()) {
  t.describe("Children in a row or a column.");
  t.field("spacing", &HorizontalOrVerticalLayoutGroup::spacing, "Space between two children.");
  t.field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth, "The group sets the widths.");
  t.field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight, "The group sets the heights.");
  t.field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth,
          "Every child takes a share of the width left over.");
  t.field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight,
          "Every child takes a share of the height left over.");
}

void HorizontalOrVerticalLayoutGroup::AddSettings(std::vector<float>& out) const {
  out.insert(out.end(), {spacing, childControlWidth ? 1.0f : 0.0f, childControlHeight ? 1.0f : 0.0f,
                         childForceExpandWidth ? 1.0f : 0.0f, childForceExpandHeight ? 1.0f : 0.0f});
}

float HorizontalOrVerticalLayoutGroup::Total(int axis, bool min) const {
  const std::vector<RectTransform*> kids = Children();
  const float pad = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
  float total = 0;
  for (const RectTransform* c : kids) {
    const Sizes s = SizesOf(c, axis);
    const float v = min ? s.min : s.preferred;
    total = axis == mAxis ? total + v : std::max(total, v);
  }
  if (axis == mAxis && kids.size() > 1) total += spacing * static_cast<float>(kids.size() - 1);
  return total + pad;
}

void HorizontalOrVerticalLayoutGroup::Place() {
  const std::vector<RectTransform*> kids = Children();
  const Rect own = gameObject()->rectTransform()->rect();
  const float inner[2] = {own.width - padding.left - padding.right, own.height - padding.top - padding.bottom};
  const bool control[2] = {childControlWidth, childControlHeight};
  const bool expand[2] = {childForceExpandWidth, childForceExpandHeight};
  const int along = mAxis, across = 1 - mAxis;

  // Sizes along the axis.
  std::vector<float> size(kids.size());
  float sumPref = 0, sumMin = 0, sumFlex = 0;
  std::vector<Sizes> sizes;
  for (const RectTransform* c : kids) {
    Sizes s = SizesOf(c, along);
    // Gives children without a flexible size an equal claim on spare room; larger flexible sizes
    // stay as they are.
    if (expand[along]) s.flexible = std::max(s.flexible, 1.0f);
    sizes.push_back(s);
    sumPref += s.preferred;
    sumMin += s.min;
    sumFlex += s.flexible;
  }
  const float gaps = kids.size() > 1 ? spacing * static_cast<float>(kids.size() - 1) : 0;
  const float room = inner[along] - gaps;
  for (size_t i = 0; i < kids.size(); ++i) {
    const Rect r = kids[i]->rect();
    // The child's present size, kept when the group does not control this axis.
    float v = along == 0 ? r.width : r.height;
    if (control[along]) {
      v = sizes[i].preferred;
      if (room > sumPref && sumFlex > 0) {
        // Spare room is split by flexible size: with room 300, two children preferring 100 and
        // flexible 1 and 3 get 125 and 175.
        v += (room - sumPref) * sizes[i].flexible / sumFlex;
      } else if (room < sumPref && sumPref > sumMin) {
        // Every child gives up the same fraction of its range from preferred to min. With room
        // 150, two children of min 50 and preferred 100 have t = 0.5 and get 75 each. Below the
        // summed minimums t is 0, so the children keep their minimums and overflow.
        const float t = std::clamp((room - sumMin) / (sumPref - sumMin), 0.0f, 1.0f);
        v = sizes[i].min + (sizes[i].preferred - sizes[i].min) * t;
      }
    }
    size[i] = std::max(0.0f, v);
  }
  float used = gaps;
  for (float v : size) used += v;
  // Left-over room spreads the children when they expand without being sized.
  float extraGap = 0;
  // Three children with 40 left over get 20 more in each of the two gaps. That uses up the room,
  // so the alignment offset is then left out.
  if (!control[along] && expand[along] && kids.size() > 1 && inner[along] > used)
    extraGap = (inner[along] - used) / static_cast<float>(kids.size() - 1);
  float cursor = (along == 0 ? padding.left : padding.top) +
                 (extraGap > 0 ? 0 : AlignOffset(along, std::max(0.0f, inner[along] - used)));

  for (size_t i = 0; i < kids.size(); ++i) {
    RectTransform* c = kids[i];
    const Rect r = c->rect();
    float cross = across == 0 ? r.width : r.height;
    if (control[across]) {
      const Sizes s = SizesOf(c, across);
      // An expanding or flexible child fills the cross size; others take their preferred size, cut
      // to the room. The minimum is applied last, so it wins even when the child then sticks out.
      cross = expand[across] || s.flexible > 0 ? inner[across] : std::min(s.preferred, inner[across]);
      cross = std::max(cross, s.min);
    }
    const float crossStart =
        (across == 0 ? padding.left : padding.top) + AlignOffset(across, std::max(0.0f, inner[across] - cross));
    if (along == 0)
      SetChild(c, cursor, crossStart, size[i], cross);
    else
      SetChild(c, crossStart, cursor, cross, size[i]);
    cursor += size[i] + spacing + extraGap;
  }
}

}  // namespace skiff
