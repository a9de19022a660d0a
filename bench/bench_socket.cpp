// bench_socket: round trips of 100,000 framed 64-byte messages to an echo
// server on the loopback, at most WINDOW in flight. "Skiff" sends through
// NetworkManager.SendMessage and counts the echoes in the script function
// Network.OnMessage, stepping frames as fast as they go (the I/O thread, the
// mailbox and the per-frame dispatch included); "Direct" is a bare asio
// client on one thread doing the same. Prints messages per second of each
// and skiff / direct (bench/run.sh j; goal >= 0.8).
#include <algorithm>
#include <asio.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/lua/LuaState.h"
#include "shell/app/ShellTypes.h"
#include "shell/core/AppFacade.h"
#include "shell/core/NotiConst.h"
#include "shell/native/ByteBuffer.h"
#include "shell/native/NetworkManager.h"
#include "shell/native/TimerManager.h"
#include "shell/script/LuaManager.h"

namespace {
using namespace skiff;
using namespace skiff::shell;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr int MESSAGES = 100000;
constexpr int WINDOW = 256;
constexpr size_t BODY = 64;

// Echoes every byte back, one connection at a time, on its own thread.
class EchoServer {
 public:
  EchoServer() : mAcceptor(mIo, tcp::endpoint(asio::ip::address_v4::loopback(), 0)) {
    Accept();
    mThread = std::thread([this] { mIo.run(); });
  }
  ~EchoServer() {
    mIo.stop();
    mThread.join();
  }
  int port() const { return mAcceptor.local_endpoint().port(); }

 private:
  struct Session : std::enable_shared_from_this<Session> {
    explicit Session(tcp::socket s) : socket(std::move(s)) {}
    tcp::socket socket;
    std::array<char, 65536> data;
    void Read() {
      socket.async_read_some(asio::buffer(data), [self = shared_from_this()](asio::error_code ec, size_t n) {
        if (ec) return;
        asio::async_write(self->socket, asio::buffer(self->data, n), [self](asio::error_code ec, size_t) {
          if (!ec) self->Read();
        });
      });
    }
  };
  void Accept() {
    mAcceptor.async_accept([this](asio::error_code ec, tcp::socket s) {
      if (!ec) {
        s.set_option(tcp::no_delay(true));
        std::make_shared<Session>(std::move(s))->Read();
      }
      Accept();
    });
  }
  asio::io_context mIo;
  tcp::acceptor mAcceptor;
  std::thread mThread;
};

std::string Frame() {
  std::string f(2 + BODY, 'm');
  f[0] = 0;
  f[1] = static_cast<char>(BODY);
  return f;
}

double Skiff(int port) {
  RegisterShell();
  EngineOptions options;
  const auto dir = std::filesystem::temp_directory_path() / "skiff-bench-socket";
  std::filesystem::create_directories(dir);
  options.persistentDataPath = options.streamingAssetsPath = options.dataPath = dir.string();
  auto engine = std::make_unique<Engine>(options);
  engine->Start();
  AppFacade* app = AppFacade::Instance();
  app->RemoveCommand(NotiConst::SPLASH);
  app->Startup(SceneObject::Create("Managers"));
  LuaState* lua = app->AddManager<LuaManager>()->state();
  app->AddManager<TimerManager>();
  NetworkManager* net = app->AddManager<NetworkManager>();
  net->Initialize();
  lua->DoString("got = 0 Network = {OnMessage = function(body) got = got + 1 end}");
  auto got = [&] {
    lua_getglobal(lua->L(), "got");
    const int n = static_cast<int>(lua_tointeger(lua->L(), -1));
    lua_pop(lua->L(), 1);
    return n;
  };
  // Frames step by the real time they take, as in a game: the connect
  // time-out counts game seconds.
  auto last = Clock::now();
  auto step = [&] {
    const auto now = Clock::now();
    engine->Step(std::chrono::duration<float>(now - last).count());
    last = now;
  };
  net->Connect("127.0.0.1", port);
  while (!net->IsConnected()) step();
  const std::string body(BODY, 'm');
  const auto start = Clock::now();
  int sent = 0, received = 0;
  while (received < MESSAGES) {
    for (; sent < MESSAGES && sent - received < WINDOW; ++sent) {
      ByteBuffer* b = ByteBuffer::New();
      b->WriteBytes(body);
      net->SendMessage(b);
    }
    step();
    received = got();
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  net->Disconnect();
  engine.reset();
  app->Reset();
  return MESSAGES / seconds;
}

double Direct(int port) {
  asio::io_context io;
  tcp::socket socket(io);
  socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), static_cast<uint16_t>(port)));
  socket.set_option(tcp::no_delay(true));
  const std::string frame = Frame();
  std::string pending;
  std::array<char, 8192> buffer;
  int sent = 0, received = 0;
  const auto start = Clock::now();
  while (received < MESSAGES) {
    std::string out;
    for (; sent < MESSAGES && sent - received < WINDOW; ++sent) out += frame;
    if (!out.empty()) asio::write(socket, asio::buffer(out));
    const size_t n = socket.read_some(asio::buffer(buffer));
    pending.append(buffer.data(), n);
    size_t at = 0;
    while (pending.size() - at >= 2) {
      const size_t length = (static_cast<uint8_t>(pending[at]) << 8) | static_cast<uint8_t>(pending[at + 1]);
      if (pending.size() - at - 2 < length) break;
      at += 2 + length;
      ++received;
    }
    pending.erase(0, at);
  }
  return MESSAGES / std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  EchoServer server;
  std::vector<double> skiff, direct;
  for (int i = 0; i <= runs; ++i) {  // the first run warms up
    const double s = Skiff(server.port()), d = Direct(server.port());
    if (i == 0) continue;
    skiff.push_back(s);
    direct.push_back(d);
  }
  std::sort(skiff.begin(), skiff.end());
  std::sort(direct.begin(), direct.end());
  const double s = skiff[skiff.size() / 2], d = direct[direct.size() / 2];
  std::printf(
      "j 100,000 round trips of 64-byte messages, %d in flight: SocketClient %.0f msg/s, bare asio %.0f msg/s "
      "(medians); skiff/direct = %.2f (goal >= 0.8: %s)\n",
      WINDOW, s, d, s / d, s / d >= 0.8 ? "met" : "MISSED");
  return 0;
}
