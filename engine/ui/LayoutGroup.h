#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/Text.h"

namespace skiff {

// A component that places the active children of its rect (those without
// an ignoring LayoutElement). The LayoutSystem runs it before drawing, only
// when something it reads changed since its last run: its settings, its
// rect's size, its children (which, their order, active flags, sizes and
// layout elements), or SetDirty().
class LayoutGroup : public Behaviour {
  SKIFF_OBJECT(LayoutGroup)
 public:
  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  // Lays out at the next frame even when nothing it reads changed.
  void SetDirty() { mDirty = true; }
  // The size its children ask for, padding included, on axis 0 or 1.
  virtual float PreferredSize(int axis) const = 0;
  virtual float MinSize(int axis) const { return PreferredSize(axis); }
  // Places the children now.
  void Rebuild();
  int rebuildCount() const { return mRebuilds; }

  void OnEnable() override;
  void OnDisable() override;

  // What the layout system compares between frames.
  std::vector<float> Signature() const;
  bool dirty() const { return mDirty; }
  const std::vector<float>& lastSignature() const { return mSignature; }

 protected:
  virtual void Place() = 0;
  // Settings of the concrete group, for the signature.
  virtual void AddSettings(std::vector<float>& out) const = 0;
  std::vector<RectTransform*> Children() const;
  // A child's min, preferred and flexible size on an axis.
  struct Sizes {
    float min = 0, preferred = 0, flexible = 0;
  };
  static Sizes SizesOf(const RectTransform* child, int axis);
  // Where an extent `used` sits in `free` by the alignment, on an axis.
  float AlignOffset(int axis, float free) const;
  // Puts the child's top-left corner (x, y) right of and below the rect's
  // top-left corner, sized (w, h).
  void SetChild(RectTransform* child, float x, float y, float w, float h) const;

 private:
  bool mDirty = true;
  int mRebuilds = 0;
  std::vector<float> mSignature;
};

}  // namespace skiff
