/*
 * Drives the extraction worker through its job queue and checks what its callback hears and what
 * lands on disk. Jobs carry archive bytes and a target folder; the worker's reports wait in the
 * engine's main-thread queue until Deliver drains it, so a test sees nothing before that call.
 * Reports records each one and folds them into a short text such as UUF, which lets a test compare
 * the whole order at once. The cases cover success, the end mark, bad parameters, replaced
 * callbacks and destruction with jobs still pending.
 */
#include <algorithm>
#include <any>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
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

// What one callback saw. Reports arrive on the main thread only.
struct Reports {
  struct Line {
    std::string name;
    std::any param;
  };
  std::vector<Line> lines;
  bool offMain = false;

  std::function<void(NotiData)> Callback() {
    // Captures this object's address and the calling thread's id, so call it on the main thread
    // and keep the Reports in place for as long as reports may arrive.
    return [this, main = std::this_thread::get_id()](NotiData d) {
      // Sticky: a single call from another thread leaves the flag set for good.
      offMain |= std::this_thread::get_id() != main;
      lines.push_back({d.evName, d.evParam});
    };
  }
  int Finishes() const {
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [](const Line& l) { return l.name == NotiConst::EXTRACT_FINISH; }));
  }
  std::vector<float> Progress() const {
    // The value form of any_cast throws if an update carries something other than a float, which
    // fails the test.
    std::vector<float> out;
    for (auto& l : lines)
      if (l.name == NotiConst::EXTRACT_UPDATE) out.push_back(std::any_cast<float>(l.param));
    return out;
  }
  // Report names, "F" for a finish with no error and "F:<error>" otherwise.
  std::string Sequence() const {
    // Every finish adds a trailing space, so two jobs with one and two updates read as "UF UUF ".
    std::string s;
    for (auto& l : lines) {
      if (l.name == NotiConst::EXTRACT_UPDATE) {
        s += "U";
      } else {
        const auto* error = std::any_cast<std::string>(&l.param);
        s += error ? "F:" + *error + " " : "F ";
      }
    }
    return s;
  }
};

class ThreadManagerTest : public test::ShellTest {
 protected:
  void SetUp() override {
    test::ShellTest::SetUp();
    mWorker = SceneObject::Create("Worker")->AddComponent<ThreadManager>();
  }
  // Reports come through the main thread's mailbox: drained here as the
  // frame would, without running the shell's start-up. Bounded.
  bool Deliver(const std::function<bool()>& done) {
    // Drains before it asks, so reports already waiting count at once, and done is asked again
    // after each later drain until the deadline.
    WorkQueue& queue = mEngine->System<WorkQueue>();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      queue.Drain();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }
  static ThreadBytes Shared(std::string bytes) { return std::make_shared<const std::string>(std::move(bytes)); }
  static ThreadEvent Job(std::vector<ThreadParam> params, std::string key = NotiConst::EXTRACT_FILE) {
    ThreadEvent ev;
    ev.Key = std::move(key);
    ev.evParams = std::move(params);
    return ev;
  }
  // The worker expects the shared bytes first and the folder text second; the failure cases below
  // break this order or these types on purpose.
  ThreadEvent Extract(const std::string& bytes, const std::string& folder) {
    return Job({Shared(bytes), Folder(folder)});
  }
  std::string Package(const std::vector<ZipEntrySpec>& entries, const std::string& file = "package.zip") {
    return test::MakeArchive(ZipWriter::Libzip, entries, mDir.path(), file);
  }
  std::string Folder(const std::string& name) const { return (mDir.path() / name).string(); }

  // Owned by its scene object, so it dangles once that object is destroyed.
  ThreadManager* mWorker = nullptr;
};

TEST_F(ThreadManagerTest, ExtractsThePackageReportingProgressThenFinishOnTheMainThread) {
  Reports r;
  // Four entries give four updates, but c/ leaves nothing on disk: a folder appears only when a
  // file needs it, as a/ and b/ do.
  mWorker->AddEvent(Extract(Package({{"a/one.txt", "1"}, {"b\\two.txt", "2"}, {"c/", ""}, {"three.txt", "3"}}), "out"),
                    r.Callback());
  EXPECT_TRUE(r.lines.empty());  // nothing before a frame
  ASSERT_TRUE(Deliver([&] { return r.Finishes() == 1; }));
  EXPECT_EQ(test::ReadTree(Folder("out")),
            (std::map<std::string, std::string>{
                {"a/", ""}, {"a/one.txt", "1"}, {"b/", ""}, {"b/two.txt", "2"}, {"three.txt", "3"}}));
  EXPECT_EQ(r.Sequence(), "UUUUF ");
  const std::vector<float> p = r.Progress();
  ASSERT_EQ(p.size(), 4u);
  EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
  EXPECT_GT(p.back(), 0.99f);
  EXPECT_FALSE(r.offMain);
}

TEST_F(ThreadManagerTest, EndMarkStillFinishesNormally) {
  Reports r;
  // The entry named end is empty and stored, so it has no compressed bytes and stops the unpacking
  // before gone.txt.
  mWorker->AddEvent(Extract(Package({{"kept.txt", "k"}, {"end", "", false}, {"gone.txt", "g"}}), "out"), r.Callback());
  ASSERT_TRUE(Deliver([&] { return r.Finishes() == 1; }));
  EXPECT_EQ(test::ReadTree(Folder("out")), (std::map<std::string, std::string>{{"kept.txt", "k"}}));
  EXPECT_FALSE(r.lines.back().param.has_value());
}

TEST_F(ThreadManagerTest, FailedJobsAreLoggedAndStillFinishWithTheError) {
  const std::string good = Package({{"a.txt", "a"}});
  struct Case {
    const char* label;
    ThreadEvent job;
  };
  // Cutting the last 10 bytes damages the record at the archive's end that a reader needs to open
  // it. The other cases hand over a wrong type, an empty value or too few parameters.
  const Case cases[] = {
      {"damaged package", Extract(good.substr(0, good.size() - 10), "bad")},
      {"folder not a text", Job({Shared(good), Shared(Folder("bad"))})},
      {"empty folder", Job({Shared(good), std::string()})},
      {"bytes given as a text", Job({good, Folder("bad")})},
      {"no bytes", Job({ThreadBytes(), Folder("bad")})},
      {"no folder", Job({Shared(good)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    mConsole->Clear();
    Reports r;
    mWorker->AddEvent(c.job, r.Callback());
    ASSERT_TRUE(Deliver([&] { return r.Finishes() == 1; }));
    // A single line means the failure came before any progress step, so the finish is the sole
    // report.
    ASSERT_EQ(r.lines.size(), 1u);
    const auto* error = std::any_cast<std::string>(&r.lines[0].param);
    ASSERT_NE(error, nullptr);
    EXPECT_FALSE(error->empty());
    ASSERT_EQ(mConsole->lines().size(), 1u);
    EXPECT_EQ(mConsole->lines()[0].level, LogLevel::Error);
    EXPECT_EQ(mConsole->lines()[0].text, *error);
    EXPECT_FALSE(fs::exists(Folder("bad")));
  }
  // The worker goes on after failures.
  Reports r;
  mWorker->AddEvent(Extract(good, "ok"), r.Callback());
  ASSERT_TRUE(Deliver([&] { return r.Finishes() == 1; }));
  EXPECT_TRUE(fs::exists(Folder("ok") + "/a.txt"));
}

TEST_F(ThreadManagerTest, JobsRunInQueueOrderAndTheLatestCallbackReceivesTheirReports) {
  const std::string first = Package({{"one.txt", "1"}}, "first.zip");
  const std::string second = Package({{"two.txt", "2"}, {"three.txt", "3"}}, "second.zip");
  Reports early, late;
  // A stream job and an unknown key produce neither a report nor a folder, so four queued jobs
  // lead to two finishes.
  mWorker->AddEvent(Job({std::string("skip me"), Folder("x")}, NotiConst::EXTRACT_STREAM), early.Callback());
  mWorker->AddEvent(Extract(first, "first"), early.Callback());
  mWorker->AddEvent(Job({std::string("?"), Folder("x")}, "Unknown"), early.Callback());
  // Nothing drains the queue between these calls, so the first job's reports are still undelivered
  // when this callback replaces the earlier one.
  mWorker->AddEvent(Extract(second, "second"), late.Callback());
  ASSERT_TRUE(Deliver([&] { return late.Finishes() == 2; }));
  EXPECT_EQ(late.Sequence(), "UF UUF ");  // the first job's reports, then the second's
  EXPECT_TRUE(early.lines.empty());
  EXPECT_TRUE(fs::exists(Folder("first") + "/one.txt"));
  EXPECT_TRUE(fs::exists(Folder("second") + "/three.txt"));
  EXPECT_FALSE(fs::exists(Folder("x")));
}

TEST_F(ThreadManagerTest, DestroyingTheManagerCancelsItsJobsAndReportsTheirEnd) {
  std::vector<ZipEntrySpec> entries;
  // A thousand files of 2000 bytes keep the first job busy long enough that it is usually still
  // running when the manager is destroyed.
  for (int i = 0; i < 1000; ++i) entries.push_back({"f" + std::to_string(i) + ".txt", std::string(2000, 'a' + i % 26)});
  const std::string bytes = Package(entries);
  Reports r;
  mWorker->AddEvent(Extract(bytes, "inHand"), r.Callback());
  mWorker->AddEvent(Extract(bytes, "queued"), r.Callback());
  ASSERT_TRUE(Deliver([&] { return !r.lines.empty(); }));  // the first job is under way
  DestroyImmediate(mWorker->gameObject());
  // Every job's end reached the callback while the manager went: the one in
  // hand stopped at a progress step (unless it was done already), the queued
  // one before touching the disk.
  ASSERT_EQ(r.Finishes(), 2);
  const std::string seq = r.Sequence();
  const size_t updates = r.Progress().size();
  // Fewer than 1000 updates means the job in hand was cut short: after 300, for example, the text
  // is 300 U's and two cancelled finishes. With all 1000 it had finished normally, and only the
  // queued job was cancelled.
  if (updates < entries.size())
    EXPECT_EQ(seq, std::string(updates, 'U') + "F:Extraction cancelled F:Extraction cancelled ");
  else
    EXPECT_EQ(seq, std::string(updates, 'U') + "F F:Extraction cancelled ");
  EXPECT_FALSE(fs::exists(Folder("queued")));
  EXPECT_EQ(mConsole->Count("Extraction cancelled"), updates < entries.size() ? 2 : 1);
  const size_t seen = r.lines.size();
  // Draining once more shows that no late report was left in the queue to reach a callback whose
  // manager is gone.
  mEngine->System<WorkQueue>().Drain();
  EXPECT_EQ(r.lines.size(), seen);  // nothing after the manager went

  // A new manager has a worker of its own.
  Reports next;
  SceneObject::Create("Worker2")->AddComponent<ThreadManager>()->AddEvent(Extract(bytes, "again"), next.Callback());
  ASSERT_TRUE(Deliver([&] { return next.Finishes() == 1; }));
  // The full run of updates shows that the earlier cancellation does not carry over to a new
  // manager.
  EXPECT_EQ(next.Sequence(), std::string(entries.size(), 'U') + "F ");
  EXPECT_TRUE(fs::exists(Folder("again") + "/f999.txt"));
}

}  // namespace
}  // namespace skiff::shell
