/*
 * Extends the engine fixture so that derived tests also have the shell's util types registered.
 */
#pragma once
#include "shell/util/UtilTypes.h"
#include "tests/support/EngineFixture.h"

namespace skiff::test {

class UtilTest : public EngineTest {
 protected:
  void RegisterTypes() override {
    EngineTest::RegisterTypes();
    shell::RegisterUtilTypes();
  }
};

}  // namespace skiff::test
