#include "shell/ui/UIBaseBehaviour.h"

namespace skiff::shell {

// The host's base for data views; the scripts do not see it.
SKIFF_DEFINE_TYPE(UIBaseBehaviour, Behaviour::StaticType()) { t.hideFromScripts(); }

void UIBaseBehaviour::SetData(LuaRef value) {
  mData = std::move(value);
  Invalidate();
}

void UIBaseBehaviour::Invalidate() {
  mInvalidate = true;
  if (mIsStart) Validate();
}

void UIBaseBehaviour::OnStart() {
  mIsStart = true;
  Validate();
}

void UIBaseBehaviour::OnDestroy() {
  mInvalidate = false;
  mData.Reset();
}

void UIBaseBehaviour::Validate() {
  if (!mInvalidate) return;
  mInvalidate = false;
  CommitData();
}

}  // namespace skiff::shell
