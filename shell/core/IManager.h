#pragma once
namespace skiff::shell {
class IManager {
 public:
  virtual ~IManager() = default;
  virtual void Initialize() = 0;
};
}  // namespace skiff::shell
