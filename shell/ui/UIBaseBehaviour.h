#pragma once
#include "engine/core/Component.h"
#include "engine/lua/LuaRef.h"

namespace skiff::shell {

// A component that shows one data value, committed on a deferred cycle:
// data written before start is committed once, at start; data written
// afterwards is committed at once, on every write.
class UIBaseBehaviour : public Behaviour {
  SKIFF_OBJECT(UIBaseBehaviour)
 public:
  const LuaRef& Data() const { return mData; }
  // Stores the value (the one replaced is released) and invalidates.
  virtual void SetData(LuaRef value);
  // Marks the data uncommitted; once started, commits at once.
  virtual void Invalidate();

  void OnStart() override;
  // Releases the data.
  void OnDestroy() override;

  bool isStarted() const { return mIsStart; }

 protected:
  virtual void CommitData() {}
  // Commits when the data changed since the last commit.
  void Validate();

 private:
  LuaRef mData;
  bool mIsStart = false;
  bool mInvalidate = false;
};

}  // namespace skiff::shell
