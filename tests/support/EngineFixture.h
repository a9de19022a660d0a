#pragma once
// A headless engine for tests: fresh folders, a manual wall clock, console
// capture and frame stepping with a chosen dt.
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/TypeInfo.h"

namespace skiff::test {

struct LogLine {
  LogLevel level;
  std::string text;
};

// Captures console lines while alive; worker threads may write too.
class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  std::vector<LogLine> lines() const;
  std::vector<std::string> texts() const;
  bool Contains(const std::string& text) const;  // some line equals text
  int Count(const std::string& text) const;
  // Every line, one per line (for failure messages and substring checks).
  std::string Dump() const;
  // Index of the first line equal to text, or -1.
  int IndexOf(const std::string& text) const;
  void Clear();

 private:
  int mId;
  mutable std::mutex mLock;
  std::vector<LogLine> mLines;
};

// A fresh temporary folder, removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return mPath; }
  std::string str() const { return mPath.string(); }

 private:
  std::filesystem::path mPath;
};

// A test's own types: registered while this lives, then taken out of the
// registry again, so that no later test of the same program sees them.
// Construct it before anything names the types (a fixture member).
class TestTypes {
 public:
  TestTypes(std::initializer_list<const TypeInfo*> types);
  ~TestTypes();
  TestTypes(const TestTypes&) = delete;
  TestTypes& operator=(const TestTypes&) = delete;

 private:
  std::vector<const TypeInfo*> mTypes;
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Registers the types the test's templates name; before the engine exists.
  virtual void RegisterTypes();
  // Creates the engine (SetUp calls it unless a test sets options first and
  // calls it itself); `loadScene` builds scene 0.
  void MakeEngine(EngineOptions options, bool start = true);
  // Options with fresh "persistent", "streaming" and "data" folders in the
  // test's temporary folder (the first two created).
  EngineOptions TempOptions() const;
  // Steps frames of 1/60 s until `done` holds or `realSeconds` of real time
  // passed; for work that finishes on other threads (servers, workers).
  bool StepUntil(const std::function<bool()>& done, double realSeconds = 10);
  void Step(int frames = 1, float dt = 1.0f / 60);
  // Steps until `seconds` of game time have passed.
  void StepSeconds(double seconds, float dt = 1.0f / 60);

  TempDir mDir;
  std::shared_ptr<ManualClock> mClock = std::make_shared<ManualClock>(1'700'000'000'000);
  std::unique_ptr<ConsoleCapture> mConsole;
  std::unique_ptr<Engine> mEngine;
  bool mAutoEngine = true;
};

}  // namespace skiff::test
