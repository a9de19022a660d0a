#pragma once
// A headless engine with every shell type and the built-in resources.
#include "shell/app/ShellTypes.h"
#include "shell/core/AppFacade.h"
#include "tests/support/EngineFixture.h"

namespace skiff::test {

class ShellTest : public EngineTest {
 protected:
  void RegisterTypes() override { shell::RegisterShell(); }
  // The engine's teardown resets the facade it was used with; a test that
  // set AppConst or Config without the facade gets the same reset here, so
  // the next test starts as a new process would.
  void TearDown() override {
    EngineTest::TearDown();
    shell::AppFacade::Instance()->Reset();
  }
};

}  // namespace skiff::test
