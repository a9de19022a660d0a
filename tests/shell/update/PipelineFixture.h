/*
 * Runs the shell's start-up and update pipeline inside a test, against an HTTP server the test
 * controls. SetUp writes Setting.xml pointing at that server and serves a config plus two empty
 * version lists, but makes no engine. A test then changes settings or content, calls Start, and
 * steps frames until an expected console line appears. Progress reports travel through a mediator
 * on the shared facade into the fixture's own list, so that mediator must go before the fixture
 * does.
 */
#pragma once
// The update pipeline against a real HTTP server on loopback: a shipped
// folder with Setting.xml, a persistent folder, and the server's content.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "engine/core/Time.h"
#include "shell/core/AppConst.h"
#include "shell/core/AppFacade.h"
#include "shell/core/NotiConst.h"
#include "shell/core/PreloadViewData.h"
#include "shell/update/GameManager.h"
#include "shell/util/Util.h"
#include "tests/support/ShellFixture.h"
#include "tests/support/TestHttpServer.h"

namespace skiff::test {

// Records every progress report.
class ProgressRecorder : public mvc::Mediator {
 public:
  explicit ProgressRecorder(std::vector<shell::PreloadViewData>* out) : Mediator("ProgressRecorder"), mOut(out) {}
  std::vector<std::string> ListNotificationInterests() const override { return {shell::NotiConst::UPDATE_PROGRESS}; }
  void HandleNotification(const mvc::Notification& n) override {
    // The pointer form of any_cast gives null for another body type, so such a report is dropped
    // instead of throwing.
    if (auto* d = std::any_cast<shell::PreloadViewData>(&n.Body())) mOut->push_back(*d);
  }

 private:
  // Not owned: the list must outlive the mediator's registration.
  std::vector<shell::PreloadViewData>* mOut;
};

class PipelineTest : public ShellTest {
 protected:
  void SetUp() override {
    // Must come before the base SetUp, so that no engine starts until Start, when the settings and
    // the server's content are in place.
    mAutoEngine = false;
    ShellTest::SetUp();
    shell::AppConst::IsShowSplash = false;
    const EngineOptions o = TempOptions();
    mStreaming = o.streamingAssetsPath;
    mPersistent = o.persistentDataPath;
    std::filesystem::create_directories(mStreaming / "ab");
    WriteSetting("1.0", 10);
    // The 1.0 in this path must match the version written to Setting.xml just above.
    mServer.Serve("/cfg/1.0/config.txt", "ASSET#" + mServer.Url("/res/") + "\n");
    mServer.Serve("/res/android/version.txt", "");
    mServer.Serve("/res/data/xversion.txt", "");
  }
  void TearDown() override {
    mEngine.reset();
    // The facade outlives the test; its recorder writes into this one.
    shell::AppFacade::Instance()->RemoveMediator("ProgressRecorder");
    ShellTest::TearDown();
  }

  void WriteSetting(const std::string& version, int build) {
    Write(mStreaming / "Setting.xml", "<root><setting version=\"" + version + "\" server=\"" + mServer.Url("/cfg") +
                                          "\" appid=\"com.test\" channel=\"dev\" build=\"" + std::to_string(build) +
                                          "\"/></root>");
  }
  static void Write(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  static std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::string Line(const std::string& name, const std::string& content) {
    return name + "|" + shell::Util::MD5(content) + "|" + std::to_string(content.size()) + "\n";
  }
  std::filesystem::path Cache() const { return mPersistent / "cache" / "1.0"; }

  // Starts the engine (the start-up runs into the pipeline) with the
  // progress recorder on the facade.
  void Start() {
    MakeEngine(TempOptions());
    auto* app = shell::AppFacade::Instance();
    // On a second Start in one test the earlier recorder is still registered, so it is taken off
    // first.
    app->RemoveMediator("ProgressRecorder");
    app->RegisterMediator(std::make_unique<ProgressRecorder>(&mProgress));
  }
  bool RunUntilLog(const std::string& line, double realSeconds = 10) {
    return StepUntil([&] { return mConsole->Contains(line); }, realSeconds);
  }
  bool RunUntilLogPrefix(const std::string& prefix, double realSeconds = 10) {
    return StepUntil([&] { return LogsWithPrefix(prefix) > 0; }, realSeconds);
  }
  int LogsWithPrefix(const std::string& prefix) const {
    int n = 0;
    // rfind from position 0 can match only at the start of the line, so each line adds 1 or 0.
    for (const auto& l : mConsole->lines()) n += l.text.rfind(prefix, 0) == 0;
    return n;
  }
  // Runs `frames` more frames (for "nothing else happens" checks).
  void Settle(int frames = 30) {
    for (int i = 0; i < frames; ++i) {
      Step(1, 1.0f / 60);
      // Stepping moves game time only; the real pause lets the server and worker threads act
      // between frames.
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }

  TestHttpServer mServer;
  std::filesystem::path mStreaming, mPersistent;
  std::vector<shell::PreloadViewData> mProgress;
};

}  // namespace skiff::test
