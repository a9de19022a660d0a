#pragma once
// A Lua state with the test schemas loaded from protoc's real output:
// tests/engine/luaext_pb/proto compiled with `protoc -o --include_imports`
// into the test's temporary folder at set-up.
#include <string>

#include <gtest/gtest.h>

#include "tests/engine/luaext_pb/LuaHarness.h"
#include "tests/support/EngineFixture.h"

namespace skiff::test {

class PbFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(SKIFF_PROTOC).empty())
      GTEST_SKIP() << "protoc not found (tools/bootstrap installs protobuf-compiler)";
    mSchema = mDir.str() + "/kinds.pb";
    ASSERT_EQ(Protoc("-o " + mSchema + " --include_imports kinds2.proto kinds3.proto"), "");
    mLua.SetGlobal("SCHEMA", mSchema);
    mLua.SetGlobal("DIR", mDir.str());
    ASSERT_EQ(Run("local ok, pos = pb.loadfile(SCHEMA) assert(ok, pos)"), "");
  }

  // Runs protoc on the test protos; "" on success, else its output.
  std::string Protoc(const std::string& args) {
    std::string log = mDir.str() + "/protoc.log";
    int status = RunCommand(std::string(SKIFF_PROTOC) + " -I " + SKIFF_PB_TEST_DIR "/proto " + args, log);
    return status == 0 ? "" : "protoc failed: " + ReadText(log);
  }

  std::string Run(const std::string& code) { return mLua.Run(code); }

  TempDir mDir;
  LuaHarness mLua;
  std::string mSchema;
};

}  // namespace skiff::test
