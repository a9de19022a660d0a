#pragma once
#include "engine/lua/LuaFunction.h"
#include "shell/ui/UIBaseBehaviour.h"

namespace skiff::shell {

// A data view that reports to the scripts: onCommit(go, data) on every
// commit (a pending one before onStart(go)), onStart(go), onDestroy(go).
// eventHandler is the scripts' own slot; the host never calls it. All four
// handles are given back once onDestroy has run.
class UIItemRenderer : public UIBaseBehaviour {
  SKIFF_OBJECT(UIItemRenderer)
 public:
  LuaFunction eventHandler;
  LuaFunction onStart;
  LuaFunction onCommit;
  LuaFunction onDestroy;

  void OnStart() override;
  void OnDestroy() override;

 protected:
  void CommitData() override;
};

}  // namespace skiff::shell
