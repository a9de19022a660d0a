#include "shell/update/ThreadManager.h"

#include <any>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "shell/core/NotiConst.h"
#include "shell/update/Zip.h"

namespace skiff::shell {

// AddEvent is not script-visible: a ThreadEvent carries bytes and the
// callback takes NotiData (std::any), neither of which a script value can
// stand for.
SKIFF_DEFINE_TYPE(ThreadManager, Manager::StaticType()) {
  t.describe("Runs jobs (package extraction) on a worker thread.");
}

namespace {
constexpr int EXTRACT_BUFFER = 2048;

// On a worker: the job's own values and the report channel, nothing else.
void ExtractPackage(const ThreadEvent& ev, const CancelToken& token, const Channel<NotiData>& reports) {
  std::string error;
  try {
    token.ThrowIfCancelled();  // queued behind a manager that went away
    if (ev.evParams.size() < 2) throw std::runtime_error("ExtractFile needs the package bytes and a target folder");
    const ThreadBytes* bytes = std::get_if<ThreadBytes>(&ev.evParams[0]);
    if (!bytes || !*bytes) throw std::runtime_error("ExtractFile: the package bytes are missing");
    // An empty folder would unpack at the file system's root.
    const std::string* folder = std::get_if<std::string>(&ev.evParams[1]);
    if (!folder || folder->empty()) throw std::runtime_error("ExtractFile: the target folder is missing");
    Zip::UnZipDirectory(
        std::string_view(**bytes), *folder,
        [&](float fraction) {
          token.ThrowIfCancelled();
          reports.Send(NotiData(NotiConst::EXTRACT_UPDATE, fraction));
        },
        EXTRACT_BUFFER);
  } catch (const JobCancelled&) {
    error = "Extraction cancelled";
  } catch (const std::exception& e) {
    error = e.what();
  }
  // The waiting task ends either way; a damaged package only leaves a note.
  reports.Send(NotiData(NotiConst::EXTRACT_FINISH, error.empty() ? std::any{} : std::any{error}));
}
}  // namespace

ThreadManager::~ThreadManager() { Stop(); }

void ThreadManager::OnCreate() {
  if (mLane) return;
  WorkQueue& queue = Engine::Instance()->System<WorkQueue>();
  mLane.emplace(queue);
  mReports = Channel<NotiData>(queue.mailbox(), [this](NotiData data) { OnSyncEvent(std::move(data)); });
}

void ThreadManager::OnDestroy() { Stop(); }

void ThreadManager::Stop() {
  if (!mLane) return;
  mLane->Close();
  mLane->Wait();
  mReports.Flush();
  mReports.Close();
  mLane.reset();
}

void ThreadManager::AddEvent(ThreadEvent ev, std::function<void(NotiData)> func) {
  this->func = std::move(func);
  if (!mLane) return;  // gone: no worker any more
  mLane->SubmitThen(
      [ev = std::move(ev), reports = mReports](const CancelToken& token) {
        try {
          if (ev.Key == NotiConst::EXTRACT_FILE) ExtractPackage(ev, token, reports);
          // "ExtractStream" and unknown keys have nothing to do.
        } catch (const std::exception&) {
          throw;
        } catch (...) {
          throw std::runtime_error("Job " + ev.Key + " failed");
        }
      },
      // A failure the job did not catch is logged; the next job runs.
      [](JobResult<void> r) {
        if (r.status == JobStatus::Failed) Console::Error(r.error);
      });
}

void ThreadManager::OnSyncEvent(NotiData data) {
  if (data.evName == NotiConst::EXTRACT_FINISH)
    if (const auto* error = std::any_cast<std::string>(&data.evParam)) Console::Error(*error);
  if (func) func(std::move(data));
}

}  // namespace skiff::shell
