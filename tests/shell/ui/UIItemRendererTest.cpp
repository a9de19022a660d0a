/*
 * Checks when an item renderer calls the script functions it holds: commit for data, start once,
 * destroy at the end. Make wires up functions that leave notes, Step lets the component start, and
 * Calls returns the notes and empties them. Handles counts script references, which shows whether
 * some are left behind.
 */
#include "shell/ui/UIItemRenderer.h"

#include "tests/shell/ui/ListenerFixture.h"

namespace skiff::shell {
namespace {

class UIItemRendererTest : public test::ListenerTest {
 protected:
  // A renderer whose handles note their calls; `value` becomes a script
  // value through the global `v`.
  UIItemRenderer* Make(const std::string& name) {
    auto* r = SceneObject::Create(name, nullptr, true)->AddComponent<UIItemRenderer>();
    r->onStart = Function("noter('start')");
    r->onCommit = Function("function(obj, data) note('commit', obj.name, data) end");
    r->onDestroy = Function("noter('destroy')");
    r->eventHandler = Function("noter('never called by the host')");
    return r;
  }
  LuaFunction Function(const std::string& expression) {
    EXPECT_TRUE(Run("__f = " + expression));
    lua_getglobal(mLua->L(), "__f");
    // The handle is taken while the function is on the stack; after that the global is no longer
    // needed and is cleared.
    LuaFunction f = LuaFunction::FromTop(mLua->core(), "test");
    Run("__f = nil");
    return f;
  }
  LuaRef Value(const std::string& expression) {
    EXPECT_TRUE(Run("__v = " + expression));
    lua_getglobal(mLua->L(), "__v");
    LuaRef v = LuaRef::FromTop(mLua->core());
    Run("__v = nil");
    return v;
  }
};

TEST_F(UIItemRendererTest, DataWrittenBeforeStartIsCommittedOnceBeforeStartThenOnEveryWrite) {
  UIItemRenderer* early = Make("Early");
  early->SetData(Value("{name = 'a'}"));
  early->SetData(Value("{name = 'b'}"));  // the last one before start counts
  UIItemRenderer* plain = Make("Plain");
  Step();
  EXPECT_EQ(Calls(), "commit Early {b} | start Early (SceneObject) | start Plain (SceneObject)");
  Step();
  EXPECT_EQ(Calls(), "");
  // After start there is no comparing: writing an equal value commits again, and Invalidate
  // commits the stored one.
  plain->SetData(Value("1"));
  plain->SetData(Value("1"));
  plain->Invalidate();
  EXPECT_EQ(Calls(), "commit Plain 1 | commit Plain 1 | commit Plain 1");
}

TEST_F(UIItemRendererTest, DestroyReportsThenGivesBackAllFourHandlesAndTheData) {
  const size_t before = Handles();
  UIItemRenderer* r = Make("Row");
  r->SetData(Value("{name = 'row'}"));
  // Four functions and one data value.
  EXPECT_EQ(Handles(), before + 5);
  Step();
  // Drops the start and commit notes so only the destroy note is left to compare.
  Calls();
  DestroyImmediate(r->gameObject());
  EXPECT_EQ(Calls(), "destroy Row (SceneObject)");
  EXPECT_EQ(Handles(), before);
}

TEST_F(UIItemRendererTest, ACommitThatDestroysTheRendererEndsItsStart) {
  UIItemRenderer* r = Make("Row");
  r->onCommit = Function("function(obj) note('commit') Object.DestroyImmediate(obj) end");
  r->SetData(Value("3"));
  // The renderer is gone after this Step, so the object is looked up by name below.
  Step();
  EXPECT_EQ(Calls(), "commit | destroy Row (SceneObject)");  // no start after it
  EXPECT_EQ(SceneObject::Find("Row"), nullptr);
}

}  // namespace
}  // namespace skiff::shell
