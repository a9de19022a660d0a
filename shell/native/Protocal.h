#pragma once
#include <cstdint>

namespace skiff::shell {

// Event codes of the socket, handed to the scripts by NetworkManager.
struct Protocal {
  static constexpr int32_t Connect = 101;
  static constexpr int32_t Exception = 102;
  static constexpr int32_t Disconnect = 103;
  static constexpr int32_t Message = 104;
  static constexpr int32_t ConnectFailed = 105;
};

// Why a connection ended.
enum class DisType { Exception = 0, Disconnect = 1 };

}  // namespace skiff::shell
