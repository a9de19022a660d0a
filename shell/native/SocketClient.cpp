#include "shell/native/SocketClient.h"

#include <array>
#include <asio.hpp>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/thread/WorkQueue.h"
#include "shell/core/AppFacade.h"
#include "shell/native/ByteBuffer.h"
#include "shell/native/FrameReader.h"
#include "shell/native/NetworkManager.h"
#include "shell/native/TimerManager.h"

namespace skiff::shell {

using asio::ip::tcp;

// Touched on the I/O thread only, but for `connected`, which the main thread
// reads, and the outbox, which it fills under its lock.
struct SocketClient::Connection : std::enable_shared_from_this<SocketClient::Connection> {
  Connection(asio::io_context& io, uint64_t generation) : socket(io), resolver(io), generation(generation) {}
  tcp::socket socket;
  tcp::resolver resolver;
  uint64_t generation;
  std::atomic<bool> connected{false};
  bool closed = false;  // closed: no connect completes, a read ends with an error
  bool ended = false;   // its 102 or 103 was raised
  std::array<char, MAX_READ> byteBuffer{};
  FrameReader memStream;
  // Frames queued by the main thread, in call order. The I/O thread takes
  // them all at once, so a burst of small messages costs one write.
  std::mutex outLock;
  std::string outbox;
  std::string sending;   // the frames of the write that is out
  bool writing = false;  // one write at a time, so frames never interleave
  // Plain bytes only: buffers are objects, made on the main thread.
  std::function<void(int32_t)> raise;
  std::function<void(std::vector<std::string>&&)> deliver;

  void CloseSocket() {
    closed = true;
    connected = false;
    asio::error_code ignored;
    resolver.cancel();
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
  }
  void Ended(DisType dis) {
    CloseSocket();
    if (ended) return;
    ended = true;
    raise(dis == DisType::Exception ? Protocal::Exception : Protocal::Disconnect);
  }
  void Read() {
    socket.async_read_some(asio::buffer(byteBuffer), [self = shared_from_this()](asio::error_code ec, size_t n) {
      if (ec == asio::error::eof && !self->closed) return self->Ended(DisType::Disconnect);
      if (ec || self->closed) return self->Ended(DisType::Exception);
      // The bodies of one read reach the main thread together.
      std::vector<std::string> bodies;
      self->memStream.Receive(std::string_view(self->byteBuffer.data(), n),
                              [&](std::string_view body) { bodies.emplace_back(body); });
      if (!bodies.empty()) self->deliver(std::move(bodies));
      self->Read();
    });
  }
  // Main thread: queues a frame; the first of a burst wakes the I/O thread.
  bool Queue(std::string_view header, std::string_view body) {
    std::lock_guard lock(outLock);
    const bool first = outbox.empty();
    outbox.append(header).append(body);
    return first;
  }
  void Flush() {
    if (closed || writing) return;  // a write that is out flushes again when done
    {
      std::lock_guard lock(outLock);
      sending.swap(outbox);
      outbox.clear();
    }
    if (sending.empty()) return;
    writing = true;
    asio::async_write(socket, asio::buffer(sending), [self = shared_from_this()](asio::error_code ec, size_t) {
      self->writing = false;
      self->sending.clear();
      if (ec) {
        Console::Error("OnWrite--->>>" + ec.message());
        std::lock_guard lock(self->outLock);
        self->outbox.clear();
        return;
      }
      self->Flush();
    });
  }
};

SocketClient::SocketClient() : mGeneration(std::make_shared<std::atomic<uint64_t>>(0)) {}

SocketClient::~SocketClient() { OnRemove(); }

void SocketClient::OnRegister() {
  if (mRegistered) return;
  Engine* engine = Engine::Instance();
  if (!engine) return;
  WorkQueue& queue = engine->System<WorkQueue>();
  mMailbox = queue.mailbox();
  mIo = std::make_shared<asio::io_context>(1);
  mService = queue.StartService(
      [io = mIo](const CancelToken&) {
        auto work = asio::make_work_guard(*io);
        io->run();
      },
      [io = mIo] { io->stop(); });
  timerInfo = std::make_shared<TimerInfo>([this] { OnTimeOut(); });
  mRegistered = true;
}

void SocketClient::OnRemove() {
  if (!mRegistered) return;
  ++*mGeneration;  // nothing in flight reaches the scripts any more
  Close();
  if (TimerManager* timer = AppFacade::Instance()->GetManager<TimerManager>()) timer->RemoveTimerEvent(timerInfo);
  mService.Stop();
  client.reset();
  mIo.reset();  // drops the handlers still queued, and the connections they hold
  timerInfo.reset();
  mRegistered = false;
}

void SocketClient::Connect(const std::string& host, int port) {
  if (!mRegistered) {
    Console::Error("SocketClient: Connect before NetworkManager.Initialize");
    return;
  }
  // The previous connection is closed quietly: its late events are dropped.
  const uint64_t generation = ++*mGeneration;
  Close();
  try {
    if (port < 0 || port > 65535) throw std::invalid_argument("port out of range: " + std::to_string(port));
    auto conn = std::make_shared<Connection>(*mIo, generation);
    conn->raise = [mailbox = mMailbox, current = mGeneration, generation](int32_t code) {
      mailbox->Post([current, generation, code] {
        if (*current == generation) NetworkManager::AddEvent(code, nullptr);
      });
    };
    conn->deliver = [mailbox = mMailbox, current = mGeneration, generation](std::vector<std::string>&& bodies) {
      mailbox->Post([current, generation, bodies = std::move(bodies)]() mutable {
        if (*current == generation) NetworkManager::AddMessages(std::move(bodies));
      });
    };
    client = conn;
    timerInfo->tick = 0;
    timerInfo->remove = false;
    if (TimerManager* timer = AppFacade::Instance()->GetManager<TimerManager>()) timer->AddTimerEvent(timerInfo);
    // Resolution runs on the I/O thread: a slow name server never holds the frame.
    asio::post(*mIo, [conn, host, port, mailbox = mMailbox, current = mGeneration, this] {
      if (conn->closed) return;
      conn->resolver.async_resolve(
          host, std::to_string(port),
          [conn, mailbox, current, this](asio::error_code ec, tcp::resolver::results_type found) {
            if (conn->closed) return;
            if (ec || found.empty()) {
              const uint64_t generation = conn->generation;
              mailbox->Post([current, generation, this] {
                if (*current != generation) return;
                Console::Error("host invalid");
                Close();
                if (TimerManager* timer = AppFacade::Instance()->GetManager<TimerManager>())
                  timer->RemoveTimerEvent(timerInfo);
              });
              return;
            }
            asio::async_connect(conn->socket, found, [conn](const asio::error_code& ec, const tcp::endpoint&) {
              // A failed attempt raises nothing: the time-out reports it.
              if (ec || conn->closed) return;
              asio::error_code ignored;
              conn->socket.set_option(tcp::no_delay(true), ignored);
              conn->connected = true;
              conn->raise(Protocal::Connect);
              conn->Read();
            });
          });
    });
  } catch (const std::exception& e) {
    Console::Log(std::string("connect failed: ") + e.what());
    OnConnectFailed();
  }
}

void SocketClient::OnTimeOut() {
  TimerManager* timer = AppFacade::Instance()->GetManager<TimerManager>();
  if (IsConnected()) {
    if (timer) timer->RemoveTimerEvent(timerInfo);
    return;
  }
  if (timerInfo->tick < CONNECT_TIMEOUT) return;
  Console::Log("connect failed: TIMEOUT!");
  OnConnectFailed();
}

void SocketClient::OnConnectFailed() {
  Close();
  if (TimerManager* timer = AppFacade::Instance()->GetManager<TimerManager>()) timer->RemoveTimerEvent(timerInfo);
  NetworkManager::AddEvent(Protocal::ConnectFailed, nullptr);
}

void SocketClient::Close() {
  if (!client) return;
  asio::post(*mIo, [conn = client] { conn->CloseSocket(); });
  client.reset();
}

bool SocketClient::IsConnected() const { return client && client->connected; }

void SocketClient::SendMessage(ByteBuffer& buffer) {
  std::string body = buffer.ToBytes();
  WriteMessage(body);
  buffer.Close();
}

void SocketClient::WriteMessage(const std::string& body) {
  // A longer body would not fit its length field and would break every
  // later frame of the stream.
  if (body.size() > MAX_BODY) {
    Console::Error("message body of " + std::to_string(body.size()) + " bytes dropped: at most 65535");
    return;
  }
  if (!IsConnected()) {
    Console::Error("client.connected----->>false");
    return;
  }
  const char header[2] = {static_cast<char>(body.size() >> 8), static_cast<char>(body.size() & 0xFF)};
  if (client->Queue(std::string_view(header, 2), body)) asio::post(*mIo, [conn = client] { conn->Flush(); });
}

}  // namespace skiff::shell
