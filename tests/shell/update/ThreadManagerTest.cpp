#include <algorithm>
#include <any>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "shell/core/NotiConst.h"
#include "shell/update/ThreadManager.h"
#include "tests/shell/update/ZipFixture.h"
#include "tests/support/ShellFixture.h"

namespace skiff::shell {
namespace {
namespace fs = std::filesystem;
using test::ZipEntrySpec;
using test::ZipWriter;

// Opens the shared queue and its lock to the test.
struct QueueAccess : ThreadManager {
  using ThreadManager::events;
  using ThreadManager::m_lockObject;
};

// What one callback saw; filled on the worker thread.
struct Reports {
  struct Line {
    std::string name;
    std::any param;
  };
  std::mutex lock;
  std::vector<Line> lines;
  int finishes = 0;

  std::function<void(NotiData)> Callback() {
    return [this](NotiData d) {
      std::lock_guard guard(lock);
      finishes += d.evName == NotiConst::EXTRACT_FINISH;
      lines.push_back({d.evName, d.evParam});
    };
  }
  int Finishes() {
    std::lock_guard guard(lock);
    return finishes;
  }
  std::vector<float> Progress() {
    std::lock_guard guard(lock);
    std::vector<float> out;
    for (auto& l : lines)
      if (l.name == NotiConst::EXTRACT_UPDATE) out.push_back(std::any_cast<float>(l.param));
    return out;
  }
};

class ThreadManagerTest : public test::ShellTest {
 protected:
  void SetUp() override {
    test::ShellTest::SetUp();
    mWorker = SceneObject::Create("Worker")->AddComponent<ThreadManager>();
  }
  // The worker runs on its own; the wait is bounded.
  static bool WaitFor(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  static ThreadEvent Job(std::any bytes, std::any folder, std::string key = NotiConst::EXTRACT_FILE) {
    ThreadEvent ev;
    ev.Key = std::move(key);
    ev.evParams = {std::move(bytes), std::move(folder)};
    return ev;
  }
  std::string Package(const std::vector<ZipEntrySpec>& entries, const std::string& file = "package.zip") {
    return test::MakeArchive(ZipWriter::Libzip, entries, mDir.path(), file);
  }
  std::string Folder(const std::string& name) const { return (mDir.path() / name).string(); }

  ThreadManager* mWorker = nullptr;
};

TEST_F(ThreadManagerTest, ExtractsThePackageReportingProgressThenFinish) {
  const std::string bytes = Package({{"a/one.txt", "1"}, {"b\\two.txt", "2"}, {"c/", ""}, {"three.txt", "3"}});
  // The bytes may come as a string or shared.
  const std::any forms[] = {bytes, std::shared_ptr<const std::string>(std::make_shared<std::string>(bytes))};
  for (size_t i = 0; i < std::size(forms); ++i) {
    SCOPED_TRACE(i);
    Reports r;
    const std::string out = Folder("out" + std::to_string(i));
    mWorker->AddEvent(Job(forms[i], out), r.Callback());
    ASSERT_TRUE(WaitFor([&] { return r.Finishes() == 1; }));
    EXPECT_EQ(test::ReadTree(out),
              (std::map<std::string, std::string>{
                  {"a/", ""}, {"a/one.txt", "1"}, {"b/", ""}, {"b/two.txt", "2"}, {"three.txt", "3"}}));
    const std::vector<float> p = r.Progress();
    ASSERT_EQ(p.size(), 4u);
    EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
    EXPECT_GT(p.back(), 0.99f);
    std::lock_guard guard(r.lock);
    EXPECT_EQ(r.lines.back().name, NotiConst::EXTRACT_FINISH);
    EXPECT_FALSE(r.lines.back().param.has_value());
  }
}

TEST_F(ThreadManagerTest, EndMarkStillFinishesNormally) {
  Reports r;
  mWorker->AddEvent(Job(Package({{"kept.txt", "k"}, {"end", "", false}, {"gone.txt", "g"}}), Folder("out")),
                    r.Callback());
  ASSERT_TRUE(WaitFor([&] { return r.Finishes() == 1; }));
  EXPECT_EQ(test::ReadTree(Folder("out")), (std::map<std::string, std::string>{{"kept.txt", "k"}}));
  std::lock_guard guard(r.lock);
  EXPECT_FALSE(r.lines.back().param.has_value());
}

TEST_F(ThreadManagerTest, FailedJobsAreLoggedAndStillFinishWithTheError) {
  const std::string good = Package({{"a.txt", "a"}});
  struct Case {
    const char* label;
    ThreadEvent job;
  };
  const Case cases[] = {
      {"damaged package", Job(good.substr(0, good.size() - 10), Folder("bad"))},
      {"no folder", Job(good, 42)},
      {"no bytes", Job(std::string_view("not owned"), Folder("bad"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    mConsole->Clear();
    Reports r;
    mWorker->AddEvent(c.job, r.Callback());
    ASSERT_TRUE(WaitFor([&] { return r.Finishes() == 1; }));
    std::string error;
    {
      std::lock_guard guard(r.lock);
      ASSERT_EQ(r.lines.size(), 1u);
      const auto* text = std::any_cast<std::string>(&r.lines[0].param);
      ASSERT_NE(text, nullptr);
      error = *text;
    }
    EXPECT_FALSE(error.empty());
    ASSERT_EQ(mConsole->lines().size(), 1u);
    EXPECT_EQ(mConsole->lines()[0].level, LogLevel::Error);
    EXPECT_EQ(mConsole->lines()[0].text, error);
    EXPECT_FALSE(fs::exists(Folder("bad")));
  }
  // The worker goes on after failures.
  Reports r;
  mWorker->AddEvent(Job(good, Folder("ok")), r.Callback());
  ASSERT_TRUE(WaitFor([&] { return r.Finishes() == 1; }));
  EXPECT_TRUE(fs::exists(Folder("ok") + "/a.txt"));
}

TEST_F(ThreadManagerTest, LatestCallbackReceivesEveryQueuedJobsReports) {
  const std::string first = Package({{"one.txt", "1"}}, "first.zip");
  const std::string second = Package({{"two.txt", "2"}, {"three.txt", "3"}}, "second.zip");
  Reports early, late;
  {
    // Holding the lock keeps the worker from taking the first job early.
    std::lock_guard guard(QueueAccess::m_lockObject);
    mWorker->AddEvent(Job(std::string("skip me"), Folder("x"), NotiConst::EXTRACT_STREAM), early.Callback());
    mWorker->AddEvent(Job(first, Folder("first")), early.Callback());
    mWorker->AddEvent(Job(std::string("?"), Folder("x"), "Unknown"), early.Callback());
    mWorker->AddEvent(Job(second, Folder("second")), late.Callback());
    EXPECT_EQ(QueueAccess::events.size(), 4u);
  }
  ASSERT_TRUE(WaitFor([&] { return late.Finishes() == 2; }));
  EXPECT_EQ(late.Progress().size(), 3u);  // one entry, then two
  {
    std::lock_guard guard(early.lock);
    EXPECT_TRUE(early.lines.empty());
  }
  EXPECT_TRUE(fs::exists(Folder("first") + "/one.txt"));
  EXPECT_TRUE(fs::exists(Folder("second") + "/three.txt"));
  EXPECT_FALSE(fs::exists(Folder("x")));
  std::lock_guard guard(QueueAccess::m_lockObject);
  EXPECT_TRUE(QueueAccess::events.empty());
}

TEST_F(ThreadManagerTest, QueueOutlivesTheWorkerThatWasGone) {
  DestroyImmediate(mWorker->gameObject());
  const std::string bytes = Package({{"a.txt", "a"}});
  Reports r;
  {
    // The new worker must not run the old job before a callback is set.
    std::lock_guard guard(QueueAccess::m_lockObject);
    QueueAccess::events.push_back(Job(bytes, Folder("queued")));
    auto* next = SceneObject::Create("Worker2")->AddComponent<ThreadManager>();
    next->AddEvent(Job(bytes, Folder("added")), r.Callback());
  }
  ASSERT_TRUE(WaitFor([&] { return r.Finishes() == 2; }));
  EXPECT_TRUE(fs::exists(Folder("queued") + "/a.txt"));
  EXPECT_TRUE(fs::exists(Folder("added") + "/a.txt"));
}

}  // namespace
}  // namespace skiff::shell
