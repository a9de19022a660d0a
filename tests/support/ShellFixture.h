#pragma once
// A headless engine with every shell type and the built-in resources.
#include "shell/resources/ShellResources.h"
#include "tests/support/EngineFixture.h"

namespace skiff::test {

class ShellTest : public EngineTest {
 protected:
  void RegisterTypes() override { shell::RegisterShell(); }
};

}  // namespace skiff::test
