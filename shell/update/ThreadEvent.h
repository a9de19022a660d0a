#pragma once
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace skiff::shell {

// Bytes handed to a job without a copy; the job only reads them.
using ThreadBytes = std::shared_ptr<const std::string>;
// A job parameter: bytes or a text. Plain values only, they cross threads.
using ThreadParam = std::variant<ThreadBytes, std::string>;

// A job for the worker: its key and its parameters. "ExtractFile" takes
// [0] the package bytes and [1] the target folder.
class ThreadEvent {
 public:
  std::string Key;
  std::vector<ThreadParam> evParams;
};

}  // namespace skiff::shell
