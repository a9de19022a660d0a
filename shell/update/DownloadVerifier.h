#pragma once
// Checks finished downloads on the engine's workers, one at a time in the
// order they were added, so the next file downloads while the last one is
// hashed: the digest against the manifest, then the move from the partial
// file into place. Results come back through the main-thread mailbox; the
// verifier is used and polled on the main thread only.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/thread/SerialLane.h"

namespace skiff::shell {

class DownloadVerifier {
 public:
  struct Job {
    std::string name;
    std::string url;
    std::filesystem::path partial;
    std::filesystem::path target;
    std::string digest;  // expected
    uint64_t bytes = 0;
  };
  struct Failure {
    Job job;
    std::string error;
  };

  // On the running engine's work queue.
  DownloadVerifier();
  explicit DownloadVerifier(WorkQueue& queue);
  ~DownloadVerifier();  // finishes the job in hand, drops the rest
  DownloadVerifier(const DownloadVerifier&) = delete;
  DownloadVerifier& operator=(const DownloadVerifier&) = delete;

  void Add(Job job);
  // Nothing queued, nothing being checked and no failure left to take.
  bool Idle() const;
  // The jobs that failed since the last call, in the order they were added.
  std::vector<Failure> TakeFailures();

 private:
  static std::string Check(const Job& job);

  // Main thread only: the completions run there.
  struct Results {
    size_t pending = 0;
    std::vector<Failure> failures;
  };
  std::shared_ptr<Results> mResults = std::make_shared<Results>();
  SerialLane mLane;
};

}  // namespace skiff::shell
