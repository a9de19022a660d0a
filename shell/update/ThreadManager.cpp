#include "shell/update/ThreadManager.h"

#include <chrono>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "engine/core/Console.h"
#include "shell/core/NotiConst.h"
#include "shell/update/Zip.h"

namespace skiff::shell {

// AddEvent is not script-visible: a ThreadEvent carries std::any parameters
// and the callback takes NotiData (std::any too), neither of which a script
// value can stand for. The callback would also run on the worker thread,
// where no script may run.
SKIFF_DEFINE_TYPE(ThreadManager, Manager::StaticType()) {
  t.describe("Runs jobs (package extraction) on a worker thread.");
}

std::deque<ThreadEvent> ThreadManager::events;
std::recursive_mutex ThreadManager::m_lockObject;

namespace {
constexpr int EXTRACT_BUFFER = 2048;
// Thrown from the progress report when the component goes away mid-job.
struct Cancelled {};
}  // namespace

ThreadManager::~ThreadManager() { Stop(); }

void ThreadManager::OnCreate() {
  if (mWorker.joinable()) return;
  mRunning = true;
  mWorker = std::thread(&ThreadManager::Run, this);
}

void ThreadManager::OnDestroy() { Stop(); }

void ThreadManager::Stop() {
  mRunning = false;
  if (mWorker.joinable() && mWorker.get_id() != std::this_thread::get_id()) mWorker.join();
}

void ThreadManager::AddEvent(ThreadEvent ev, std::function<void(NotiData)> func) {
  std::lock_guard guard(m_lockObject);
  this->func = std::move(func);
  events.push_back(std::move(ev));
}

void ThreadManager::Run() {
  while (mRunning) {
    {
      std::lock_guard guard(m_lockObject);
      if (!events.empty()) {
        ThreadEvent ev = std::move(events.front());
        events.pop_front();
        try {
          RunJob(ev);
        } catch (const std::exception& e) {
          Console::Error(e.what());
        } catch (...) {
          Console::Error("Job " + ev.Key + " failed");
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void ThreadManager::RunJob(const ThreadEvent& ev) {
  if (ev.Key == NotiConst::EXTRACT_FILE) OnExtractPackage(ev);
  // "ExtractStream" and unknown keys have nothing to do.
}

void ThreadManager::OnExtractPackage(const ThreadEvent& ev) {
  std::string error;
  try {
    if (ev.evParams.size() < 2) throw std::runtime_error("ExtractFile needs the package bytes and a target folder");
    std::string_view bytes;
    const std::any& data = ev.evParams[0];
    if (const auto* s = std::any_cast<std::string>(&data))
      bytes = *s;
    else if (const auto* p = std::any_cast<std::shared_ptr<const std::string>>(&data); p && *p)
      bytes = **p;
    else if (const auto* q = std::any_cast<std::shared_ptr<std::string>>(&data); q && *q)
      bytes = **q;
    else
      throw std::runtime_error("ExtractFile: the package bytes are missing");
    std::string folder;
    if (const auto* f = std::any_cast<std::string>(&ev.evParams[1]))
      folder = *f;
    else if (const auto* c = std::any_cast<const char*>(&ev.evParams[1]); c && *c)
      folder = *c;
    else
      throw std::runtime_error("ExtractFile: the target folder is missing");
    Zip::UnZipDirectory(
        bytes, folder,
        [this](float fraction) {
          if (!mRunning) throw Cancelled{};
          OnSyncEvent(NotiData(NotiConst::EXTRACT_UPDATE, fraction));
        },
        EXTRACT_BUFFER);
  } catch (const Cancelled&) {
    error = "Extraction cancelled";
  } catch (const std::exception& e) {
    error = e.what();
  }
  // The waiting task ends either way; a damaged package only leaves a note.
  if (!error.empty()) Console::Error(error);
  OnSyncEvent(NotiData(NotiConst::EXTRACT_FINISH, error.empty() ? std::any{} : std::any{error}));
}

void ThreadManager::OnSyncEvent(NotiData data) {
  if (func) func(std::move(data));
}

}  // namespace skiff::shell
