#include "shell/ui/UIItemRenderer.h"

#include "shell/ui/ListenerGet.h"

namespace skiff::shell {

// Host-side only: the scripts do not see it.
SKIFF_DEFINE_TYPE(UIItemRenderer, UIBaseBehaviour::StaticType()) {
  t.hideFromScripts();
  t.field("eventHandler", &UIItemRenderer::eventHandler);
  t.field("onStart", &UIItemRenderer::onStart);
  t.field("onCommit", &UIItemRenderer::onCommit);
  t.field("onDestroy", &UIItemRenderer::onDestroy);
}

void UIItemRenderer::OnStart() {
  const ObjectRef<UIItemRenderer> self(this);
  UIBaseBehaviour::OnStart();  // a pending commit comes first
  // The commit's script may have destroyed this component.
  if (!self || IsDestroyed()) return;
  FireHandle(onStart, gameObject());
}

void UIItemRenderer::CommitData() { FireHandle(onCommit, gameObject(), Data()); }

void UIItemRenderer::OnDestroy() {
  FireHandle(onDestroy, gameObject());
  eventHandler.Dispose();
  onStart.Dispose();
  onCommit.Dispose();
  onDestroy.Dispose();
  UIBaseBehaviour::OnDestroy();
}

}  // namespace skiff::shell
