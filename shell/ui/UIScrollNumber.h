#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenHandle.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "shell/ui/UILayout.h"

namespace skiff::shell {

// A slot-machine number roller on a vertical scroll view: the list
// "Viewport/Content" (a UILayoutVertical) of digit rows, filled from
// "Viewport/Content/Render", spins through `count` rows, "-" and random
// digits, and stops on the result. A Play while a spin runs completes that
// spin (its callback runs) before the next starts.
class UIScrollNumber : public Behaviour {
  SKIFF_OBJECT(UIScrollNumber)
 public:
  int32_t count = 20;  // below 1 counts as 1
  float time = 1;
  Ease ease = Ease::OutSine;

  void Play(const std::string& result, std::function<void()> callback);
  void Clear();
  // The digits come from this generator; tests fix its seed.
  void Seed(uint32_t seed) { mRandom.seed(seed); }
  const std::vector<std::string>& rows() const { return mList; }
  bool spinning() const { return mTween.IsActive(); }

  void OnStart() override;
  void OnDestroy() override;

 private:
  std::string Who() const;

  ObjectRef<ScrollView> mScroll;
  ObjectRef<UILayout> mLayout;
  std::vector<std::string> mList;
  std::map<int, ObjectRef<Text>> mRenders;  // by the item view's instance id
  std::mt19937 mRandom{std::random_device{}()};
  TweenHandle mTween;
};

}  // namespace skiff::shell
