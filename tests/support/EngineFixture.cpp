/*
 * Supplies the engine, clock, console capture, temporary folders and type registration that engine
 * tests share. SetUp registers types and installs the manual clock before an engine exists, Step
 * then moves that clock and the engine together, and TearDown takes things down in reverse.
 * Captured lines are guarded by a lock, and the search helpers work on a copy.
 */
#include "tests/support/EngineFixture.h"

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include <unistd.h>

#include "engine/core/Time.h"
#include "engine/resources/EngineTypes.h"

namespace skiff::test {

ConsoleCapture::ConsoleCapture() {
  mId = Console::Subscribe([this](LogLevel l, const std::string& t) {
    std::lock_guard guard(mLock);
    mLines.push_back({l, t});
  });
}
ConsoleCapture::~ConsoleCapture() { Console::Unsubscribe(mId); }

std::vector<LogLine> ConsoleCapture::lines() const {
  std::lock_guard guard(mLock);
  return mLines;
}

void ConsoleCapture::Clear() {
  std::lock_guard guard(mLock);
  mLines.clear();
}

std::vector<std::string> ConsoleCapture::texts() const {
  std::vector<std::string> out;
  for (auto& l : lines()) out.push_back(l.text);
  return out;
}

bool ConsoleCapture::Contains(const std::string& text) const { return IndexOf(text) >= 0; }

int ConsoleCapture::Count(const std::string& text) const {
  int n = 0;
  for (auto& l : lines()) n += l.text == text;
  return n;
}

std::string ConsoleCapture::Dump() const {
  std::string out;
  for (auto& l : lines()) out += l.text + "\n";
  return out;
}

int ConsoleCapture::IndexOf(const std::string& text) const {
  auto all = lines();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].text == text) return static_cast<int>(i);
  return -1;
}

TempDir::TempDir() {
  static std::atomic<int> n{0};
  std::random_device rd;
  // The counter separates folders within a process; the pid and the random number separate
  // processes.
  mPath = std::filesystem::temp_directory_path() /
          ("skiff-test-" + std::to_string(::getpid()) + "-" + std::to_string(n++) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(mPath);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(mPath, ec);
}

TestTypes::TestTypes(std::initializer_list<const TypeInfo*> types) : mTypes(types) {
  for (const TypeInfo* t : mTypes) TypeRegistry::Instance().Insert(t);
}

TestTypes::~TestTypes() {
  for (auto it = mTypes.rbegin(); it != mTypes.rend(); ++it) TypeRegistry::Instance().Remove(*it);
}

void EngineTest::RegisterTypes() { RegisterEngineTypes(); }

void EngineTest::SetUp() {
  RegisterTypes();
  Clock::Install(mClock);
  // Capture starts before the engine is made, so its start-up lines are caught too.
  mConsole = std::make_unique<ConsoleCapture>();
  if (mAutoEngine) MakeEngine(TempOptions());
}

EngineOptions EngineTest::TempOptions() const {
  EngineOptions o;
  o.persistentDataPath = (mDir.path() / "persistent").string();
  o.streamingAssetsPath = (mDir.path() / "streaming").string();
  o.dataPath = (mDir.path() / "data").string();
  std::filesystem::create_directories(o.persistentDataPath);
  std::filesystem::create_directories(o.streamingAssetsPath);
  return o;
}

bool EngineTest::StepUntil(const std::function<bool()>& done, double realSeconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Step(1, 1.0f / 60);
    // Gives the other threads real time to work between frames.
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  return true;
}

void EngineTest::MakeEngine(EngineOptions options, bool start) {
  // Without this the new engine would be built while the old one still lives, as assignment frees
  // the old one last.
  mEngine.reset();
  mEngine = std::make_unique<Engine>(std::move(options));
  if (start) mEngine->Start();
}

void EngineTest::TearDown() {
  // The engine goes first, while the capture and the clock it may still use are in place.
  mEngine.reset();
  mConsole.reset();
  Clock::Install(nullptr);
}

void EngineTest::Step(int frames, float dt) {
  for (int i = 0; i < frames; ++i) {
    // Whole milliseconds only: a dt of 1/60 moves the wall clock by 16 ms, so 60 steps add 960 ms.
    mClock->Advance(static_cast<int64_t>(dt * 1000));
    mEngine->Step(dt);
  }
}

void EngineTest::StepSeconds(double seconds, float dt) {
  // Only whole steps are taken, so 0.11 s with a dt of 0.05 takes three. The small margin in the
  // loop keeps rounding from adding another.
  const double end = Time::time() + seconds;
  while (Time::time() + 1e-9 < end) Step(1, dt);
}

}  // namespace skiff::test
