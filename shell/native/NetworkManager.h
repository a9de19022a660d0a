#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/core/Manager.h"
#include "shell/native/ByteBuffer.h"
#include "shell/native/SocketClient.h"

namespace skiff::shell {

// The scripts' side of the game server connection. Events queued from any
// thread are handed to the script functions Network.OnConnected,
// OnException, OnDisconnected, OnMessage (with the body) and
// OnConnectFailed, once per frame, in arrival order.
class NetworkManager : public Manager {
  SKIFF_OBJECT(NetworkManager)
 public:
  ~NetworkManager() override;
  void Initialize() override;
  void Update() override;
  void OnDestroy() override;

  SocketClient& socketClient();
  void Connect(const std::string& host, int port) { socketClient().Connect(host, port); }
  void Disconnect() { socketClient().Close(); }
  // A null or closed buffer sends nothing.
  void SendMessage(ByteBuffer* buffer) {
    if (buffer && !buffer->closed() && !buffer->reading()) socketClient().SendMessage(*buffer);
  }
  bool IsConnected() { return socketClient().IsConnected(); }

  // Any thread. A message event carries the buffer's remaining bytes.
  static void AddEvent(int32_t code, std::shared_ptr<ByteBuffer> buffer);
  // Queues one message event per body, under one lock.
  static void AddMessages(std::vector<std::string>&& bodies);
  // The scripts' AddEvent: the event carries a copy of the buffer's bytes.
  static void ScriptEvent(int32_t code, ByteBuffer* buffer);
  static size_t PendingEvents();

 private:
  std::unique_ptr<SocketClient> socket;
  bool mRemoved = false;
};

}  // namespace skiff::shell
