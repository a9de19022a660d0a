#pragma once
// The game server connection: resolution, connect with a time-out on the
// timer, the read loop with frame reassembly and framed writes. The socket
// lives on one I/O thread of the engine's work queue; what it raises goes
// to the main thread through the mailbox and is queued as a NetworkManager
// event there. Events of a connection replaced by a later Connect are
// dropped, so the scripts never hear of it again.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/thread/ServiceThread.h"
#include "shell/native/Protocal.h"
#include "shell/native/TimerInfo.h"

namespace asio {
class io_context;
}

namespace skiff {
class Mailbox;
}

namespace skiff::shell {

class ByteBuffer;
class TimerManager;

class SocketClient {
 public:
  static constexpr int32_t CONNECT_TIMEOUT = 8;  // timer ticks
  static constexpr int32_t MAX_READ = 8192;
  static constexpr size_t MAX_BODY = 0xFFFF;

  SocketClient();
  ~SocketClient();

  // Starts the I/O thread and takes the timer from the facade.
  void OnRegister();
  void OnRemove();

  void Connect(const std::string& host, int port);
  void Close();
  bool IsConnected() const;
  // Sends the buffer's bytes as one frame, then closes the buffer.
  void SendMessage(ByteBuffer& buffer);
  void WriteMessage(const std::string& body);

  struct Connection;

 private:
  void OnTimeOut();
  void OnConnectFailed();

  std::shared_ptr<asio::io_context> mIo;
  ServiceThread mService;
  std::shared_ptr<Mailbox> mMailbox;
  std::shared_ptr<Connection> client;
  // Bumped by every Connect and by OnRemove; events of older ones are dropped.
  std::shared_ptr<std::atomic<uint64_t>> mGeneration;
  std::shared_ptr<TimerInfo> timerInfo;
  bool mRegistered = false;
};

}  // namespace skiff::shell
