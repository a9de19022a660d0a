#include "shell/update/DownloadVerifier.h"

#include <exception>

#include "shell/util/Util.h"

namespace skiff::shell {

DownloadVerifier::DownloadVerifier() : mThread([this] { Run(); }) {}

DownloadVerifier::~DownloadVerifier() {
  {
    std::lock_guard guard(mLock);
    mStop = true;
    mQueue.clear();
  }
  mWake.notify_all();
  mThread.join();
}

void DownloadVerifier::Add(Job job) {
  {
    std::lock_guard guard(mLock);
    mQueue.push_back(std::move(job));
  }
  mWake.notify_one();
}

bool DownloadVerifier::Idle() {
  std::lock_guard guard(mLock);
  return mQueue.empty() && !mBusy && mFailures.empty();
}

std::vector<DownloadVerifier::Failure> DownloadVerifier::TakeFailures() {
  std::lock_guard guard(mLock);
  return std::exchange(mFailures, {});
}

std::string DownloadVerifier::Check(const Job& job) {
  std::string digest;
  try {
    digest = Util::MD5File(job.partial.string());
  } catch (const std::exception& e) {
    return e.what();
  }
  std::error_code ec;
  if (digest != job.digest) {
    std::filesystem::remove(job.partial, ec);
    return "MD5 mismatch: expected " + job.digest + ", received " + digest;
  }
  std::filesystem::rename(job.partial, job.target, ec);
  if (ec) {
    std::filesystem::remove(job.partial, ec);
    return "cannot replace " + job.target.string() + ": " + ec.message();
  }
  return {};
}

void DownloadVerifier::Run() {
  std::unique_lock lock(mLock);
  for (;;) {
    mWake.wait(lock, [this] { return mStop || !mQueue.empty(); });
    if (mStop) return;
    Job job = std::move(mQueue.front());
    mQueue.pop_front();
    mBusy = true;
    lock.unlock();
    std::string error = Check(job);
    lock.lock();
    mBusy = false;
    if (!error.empty()) mFailures.push_back({std::move(job), std::move(error)});
  }
}

}  // namespace skiff::shell
