#pragma once
#include "engine/core/Component.h"

namespace skiff::shell {

// Scales its object for the screen's shape: larger on screens narrower than
// 9:16, smaller on wider ones that were not wide-screen adapted.
class UIScreenAdjustor : public Behaviour {
  SKIFF_OBJECT(UIScreenAdjustor)
 public:
  void OnStart() override;
};
}  // namespace skiff::shell
