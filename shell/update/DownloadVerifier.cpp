/*
 * Hashes finished downloads on a serial lane and moves the good ones into place. Add queues a job,
 * Check runs on a worker and returns an error text, and the completion on the main thread records
 * it. An empty text means success all the way through.
 */
#include "shell/update/DownloadVerifier.h"

#include <exception>
#include <utility>

#include "engine/core/Engine.h"
#include "shell/util/Util.h"

namespace skiff::shell {

DownloadVerifier::DownloadVerifier() : DownloadVerifier(Engine::Instance()->System<WorkQueue>()) {}

DownloadVerifier::DownloadVerifier(WorkQueue& queue) : mLane(queue) {}

DownloadVerifier::~DownloadVerifier() {
  mLane.Close();
  mLane.Wait();
}

void DownloadVerifier::Add(Job job) {
  // Counted before the job is queued, so Idle is false from the moment Add returns.
  ++mResults->pending;
  // The job keeps its own copy; the completion names what failed.
  mLane.SubmitThen(
      [job](const CancelToken& token) -> std::string {
        if (token.cancelled()) return {};  // dropped: the verifier is gone
        return Check(job);
      },
      [results = mResults, job](JobResult<std::string> r) mutable {
        // The completion holds the shared results and not the verifier, so it can still run after
        // the verifier is destroyed.
        --results->pending;
        std::string error = r.ok() ? std::move(*r.value) : r.error;
        if (!error.empty()) results->failures.push_back({std::move(job), std::move(error)});
      });
}

bool DownloadVerifier::Idle() const { return mResults->pending == 0 && mResults->failures.empty(); }

std::vector<DownloadVerifier::Failure> DownloadVerifier::TakeFailures() {
  return std::exchange(mResults->failures, {});
}

std::string DownloadVerifier::Check(const Job& job) {
  std::string digest;
  try {
    digest = Util::MD5File(job.partial.string());
  } catch (const std::exception& e) {
    return e.what();
  }
  std::error_code ec;
  // The comparison is exact, letter case included, so the manifest must write digests the way
  // MD5File does.
  if (digest != job.digest) {
    std::filesystem::remove(job.partial, ec);
    return "MD5 mismatch: expected " + job.digest + ", received " + digest;
  }
  // An error here is not checked by itself: the rename sets ec anew and fails if the folder is
  // missing.
  std::filesystem::create_directories(job.target.parent_path(), ec);
  std::filesystem::rename(job.partial, job.target, ec);
  if (ec) {
    std::filesystem::remove(job.partial, ec);
    return "cannot replace " + job.target.string() + ": " + ec.message();
  }
  return {};
}

}  // namespace skiff::shell
