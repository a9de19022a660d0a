#pragma once
#include <vector>

#include "engine/core/Component.h"

namespace skiff {

enum class FitMode { Unconstrained, MinSize, PreferredSize };

// Sizes its own rect to what its content asks for: the layout group on the
// same object (its children's sizes), else its layout element. Run by the
// LayoutSystem before the groups place, only when that size moved.
class ContentSizeFitter : public Behaviour {
  SKIFF_OBJECT(ContentSizeFitter)
 public:
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  void SetDirty() { mDirty = true; }
  // The size asked for on an axis; false when nothing asks (Unconstrained).
  bool Wanted(int axis, float* size) const;
  void Rebuild();
  int rebuildCount() const { return mRebuilds; }

  void OnEnable() override;
  void OnDisable() override;
  std::vector<float> Signature() const;
  bool dirty() const { return mDirty; }
  const std::vector<float>& lastSignature() const { return mSignature; }

 private:
  bool mDirty = true;
  int mRebuilds = 0;
  std::vector<float> mSignature;
};

}  // namespace skiff
