#pragma once
#include "engine/core/Component.h"

namespace skiff::shell {

// Puts its object's canvas (or its renderers) at a chosen drawing order.
class UIDepth : public Behaviour {
  SKIFF_OBJECT(UIDepth)
 public:
  int order = 2;
  bool isUI = true;
  void OnStart() override { Apply(); }
  void OnEnable() override { Apply(); }
  void Apply();
};

}  // namespace skiff::shell
