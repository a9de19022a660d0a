/*
 * Carries socket events and message bodies through one process-wide queue to the scripts' Network
 * functions. Producers append under the lock; Update takes the whole queue at once and calls the
 * scripts with the lock released. Initialize has to come before Connect, since it registers the
 * socket client and starts its I/O thread. Destruction shuts the socket down and empties the
 * queue, so a later manager starts without old events.
 */
#include "shell/native/NetworkManager.h"

#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include "engine/core/Console.h"
#include "shell/native/Protocal.h"
#include "shell/util/Util.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(NetworkManager, Manager::StaticType()) {
  t.describe("The game server connection: framed messages to and from the scripts' Network functions.");
  t.method("Initialize", &NetworkManager::Initialize, "Registers the socket client; before the first Connect.");
  t.method("Connect", &NetworkManager::Connect, "Connects to a host name or address and port.").params("host", "port");
  t.method("Disconnect", &NetworkManager::Disconnect, "Closes the connection.");
  t.method("SendMessage", &NetworkManager::SendMessage, "Sends the buffer's bytes as one message, then closes it.")
      .params("buffer");
  t.method("IsConnected", &NetworkManager::IsConnected, "True while connected.");
  t.staticMethod("AddEvent", &NetworkManager::ScriptEvent, "Queues an event for the next frame's dispatch.")
      .params("code", "buffer");
}

namespace {
// A message keeps only its body: the bytes the dispatch would read.
struct Event {
  int32_t code;
  std::optional<std::string> body;
};
std::mutex m_lockObject;
std::deque<Event> mEvents;
}  // namespace

void NetworkManager::AddEvent(int32_t code, std::shared_ptr<ByteBuffer> buffer) {
  std::optional<std::string> body;
  // The bytes are read before the lock is taken. A buffer that is null, closed or not in reading
  // mode leaves the body unset, and Update then skips that message.
  if (code == Protocal::Message && buffer && buffer->reading() && !buffer->closed()) body = buffer->ReadBuffer();
  std::lock_guard lock(m_lockObject);
  mEvents.push_back({code, std::move(body)});
}

void NetworkManager::AddMessages(std::vector<std::string>&& bodies) {
  std::lock_guard lock(m_lockObject);
  for (std::string& b : bodies) mEvents.push_back({Protocal::Message, std::move(b)});
}

void NetworkManager::ScriptEvent(int32_t code, ByteBuffer* buffer) {
  // The event takes the bytes now: the script's buffer may be closed first.
  std::optional<std::string> body;
  // Unlike AddEvent, this also accepts a buffer that is still being written.
  if (code == Protocal::Message && buffer && !buffer->closed())
    body = buffer->reading() ? buffer->ReadBytes() : buffer->ToBytes();
  std::lock_guard lock(m_lockObject);
  mEvents.push_back({code, std::move(body)});
}

size_t NetworkManager::PendingEvents() {
  std::lock_guard lock(m_lockObject);
  return mEvents.size();
}

NetworkManager::~NetworkManager() { OnDestroy(); }

SocketClient& NetworkManager::socketClient() {
  // Created on demand but not registered: until Initialize has run, its Connect only logs an
  // error.
  if (!socket) socket = std::make_unique<SocketClient>();
  return *socket;
}

void NetworkManager::Initialize() {
  socketClient().OnRegister();
  Manager::Initialize();
}

void NetworkManager::Update() {
  std::deque<Event> events;
  {
    std::lock_guard lock(m_lockObject);
    // Swapping frees the lock before any script runs, so a script can queue an event without a
    // deadlock; that event is dispatched next frame.
    events.swap(mEvents);
  }
  for (auto& [code, body] : events) {
    switch (code) {
      case Protocal::Message:
        // An empty body still reaches the scripts; only a missing one is skipped.
        if (body) Util::CallLuaFunction("Network.OnMessage", *body);
        break;
      case Protocal::Connect:
        Util::CallLuaFunction("Network.OnConnected");
        break;
      case Protocal::ConnectFailed:
        Util::CallLuaFunction("Network.OnConnectFailed");
        break;
      case Protocal::Disconnect:
        Util::CallLuaFunction("Network.OnDisconnected");
        break;
      case Protocal::Exception:
        Util::CallLuaFunction("Network.OnException");
        break;
      default:
        break;
    }
  }
}

void NetworkManager::OnDestroy() {
  // The destructor comes here as well as an explicit call; the flag lets the shutdown run once.
  if (mRemoved) return;
  mRemoved = true;
  // OnRemove makes mailbox posts still on their way stale, so none can refill the queue after the
  // clear below.
  if (socket) socket->OnRemove();
  socket.reset();
  // The queue outlives any one manager; what is left was meant for this one.
  {
    std::lock_guard lock(m_lockObject);
    mEvents.clear();
  }
  ByteBuffer::FreeScriptBuffers();
  if (isInit) Console::Log("NetworkManager was destroy");
}

}  // namespace skiff::shell
