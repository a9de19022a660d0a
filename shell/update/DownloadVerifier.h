#pragma once
// Checks finished downloads on its own thread, so the next file downloads
// while the last one is hashed: the digest against the manifest, then the
// move from the partial file into place. Only plain values cross threads.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

  DownloadVerifier();
  ~DownloadVerifier();  // finishes the job in hand, drops the rest
  DownloadVerifier(const DownloadVerifier&) = delete;
  DownloadVerifier& operator=(const DownloadVerifier&) = delete;

  void Add(Job job);
  // Nothing queued, nothing being checked and no failure left to take.
  bool Idle();
  // The jobs that failed since the last call, in the order they were added.
  std::vector<Failure> TakeFailures();

 private:
  void Run();
  static std::string Check(const Job& job);

  std::mutex mLock;
  std::condition_variable mWake;
  std::deque<Job> mQueue;
  std::vector<Failure> mFailures;
  bool mBusy = false;
  bool mStop = false;
  std::thread mThread;
};

}  // namespace skiff::shell
