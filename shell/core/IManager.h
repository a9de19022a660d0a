#pragma once
namespace skiff::shell {
class IManager {
 public:
  virtual ~IManager() = default;
  virtual void Initialize() = 0;
  // Whether the last Initialize finished its work; the start-up stops at a
  // manager that did not.
  virtual bool IsInitialized() const = 0;
};
}  // namespace skiff::shell
