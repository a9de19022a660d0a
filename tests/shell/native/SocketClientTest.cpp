// The socket client against real peers on the loopback, the scripts'
// Network functions recording what reaches them.
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/lua/LuaState.h"
#include "shell/core/AppFacade.h"
#include "shell/core/NotiConst.h"
#include "shell/native/ByteBuffer.h"
#include "shell/native/NetworkManager.h"
#include "shell/native/TimerManager.h"
#include "shell/script/LuaManager.h"
#include "tests/support/ShellFixture.h"

namespace skiff::shell {
namespace {

const char* NETWORK = R"(
events = {}
bodies = {}
local function note(what) return function() events[#events + 1] = what end end
Network = {
  OnConnected = note("connected"), OnException = note("exception"), OnDisconnected = note("disconnected"),
  OnConnectFailed = note("failed"),
  OnMessage = function(body) events[#events + 1] = "message"; bodies[#bodies + 1] = body end,
}
)";

// A listening socket on the loopback and the peer it accepts; every wait
// is bounded.
class Peer {
 public:
  // Binds without a port, so the system picks a free one and getsockname reads it back. The socket
  // is listening once the constructor returns, so a client can connect before Accept is called.
  explicit Peer(bool v6 = false, int backlog = 16) : mV6(v6) {
    mListen = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(mListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (v6) {
      sockaddr_in6 a{};
      a.sin6_family = AF_INET6;
      a.sin6_addr = in6addr_loopback;
      bind(mListen, reinterpret_cast<sockaddr*>(&a), sizeof a);
      socklen_t n = sizeof a;
      getsockname(mListen, reinterpret_cast<sockaddr*>(&a), &n);
      mPort = ntohs(a.sin6_port);
    } else {
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      bind(mListen, reinterpret_cast<sockaddr*>(&a), sizeof a);
      socklen_t n = sizeof a;
      getsockname(mListen, reinterpret_cast<sockaddr*>(&a), &n);
      mPort = ntohs(a.sin_port);
    }
    listen(mListen, backlog);
  }
  ~Peer() {
    Drop();
    close(mListen);
  }
  int port() const { return mPort; }
  // Waits up to five seconds, then replaces the previous connection; when the wait fails the
  // previous one stays open. TCP_NODELAY lets tiny writes leave at once instead of being merged,
  // and the receive time-out keeps Receive and ClientClosed from blocking for good.
  bool Accept() {
    pollfd p{mListen, POLLIN, 0};
    if (poll(&p, 1, 5000) != 1) return false;
    Drop();
    mConn = accept(mListen, nullptr, nullptr);
    int one = 1;
    setsockopt(mConn, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    timeval t{5, 0};
    setsockopt(mConn, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    return mConn >= 0;
  }
  void Send(const std::string& bytes) {
    for (size_t at = 0; at < bytes.size();) {
      // One send may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
      // closed connection into an error; otherwise SIGPIPE would end the test process.
      ssize_t n = send(mConn, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return;
      at += static_cast<size_t>(n);
    }
  }
  // Collects bytes until count is reached. At the end of the stream or on a time-out it returns
  // the shorter text, so a missing byte shows up as a failed comparison and not as a hang.
  std::string Receive(size_t count) {
    std::string out(count, '\0');
    size_t at = 0;
    while (at < count) {
      ssize_t n = recv(mConn, out.data() + at, count - at, 0);
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
    out.resize(at);
    return out;
  }
  // True when the client closed its end (a read sees the end of the stream).
  bool ClientClosed() {
    char c;
    // Zero is an orderly end of stream. A time-out or reset gives -1 and unread data gives 1, and
    // both count as not closed.
    return recv(mConn, &c, 1, 0) == 0;
  }
  // May be called repeatedly: the descriptor is set to -1 so that it is not closed twice.
  void Drop() {
    if (mConn >= 0) close(mConn);
    mConn = -1;
  }

 private:
  bool mV6;
  int mListen = -1, mConn = -1, mPort = 0;
};

// Puts the body's length in front as two bytes, high byte first: 10 becomes 00 0A and 65535
// becomes FF FF. Longer bodies do not fit the field, so callers stay within 65535.
std::string Frame(const std::string& body) {
  return std::string{static_cast<char>(body.size() >> 8), static_cast<char>(body.size() & 0xFF)} + body;
}

// The count includes the two dot entries and the descriptor opendir itself holds. That surplus is
// the same at each call, so results are meant for comparing with each other and not as absolute
// numbers.
size_t OpenFiles() {
  size_t n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

class SocketClientTest : public test::ShellTest {
 protected:
  void SetUp() override {
    test::ShellTest::SetUp();
    // The normal start-up object and the SPLASH command go before Startup runs, so the managers
    // can be added by hand below.
    DestroyImmediate(SceneObject::Find("Main"));
    AppFacade* app = AppFacade::Instance();
    app->RemoveCommand(NotiConst::SPLASH);
    app->Startup(SceneObject::Create("Managers"));
    mLua = app->AddManager<LuaManager>();
    app->AddManager<TimerManager>();
    net = app->AddManager<NetworkManager>();
    net->Initialize();
    // The Network table has to exist before a test connects, because the events are read back from
    // it.
    ASSERT_TRUE(mLua->state()->DoString(NETWORK));
    Step();
  }
  std::string Global(const std::string& expr) {
    LuaState* lua = mLua->state();
    lua->DoString("probe = " + expr);
    lua_getglobal(lua->L(), "probe");
    size_t n = 0;
    const char* s = lua_tolstring(lua->L(), -1, &n);
    std::string out = s ? std::string(s, n) : "<none>";
    lua_pop(lua->L(), 1);
    return out;
  }
  std::string Events() { return Global("table.concat(events, ' ')"); }
  std::string Body(int i) { return Global("bodies[" + std::to_string(i) + "]"); }
  // Waits for the exact list, not for a prefix: an unexpected extra event makes the wait fail.
  bool WaitEvents(const std::string& expected) {
    return StepUntil([&] { return Events() == expected; }, 10);
  }
  // Expects an empty event list beforehand, since it waits for exactly "connected"; a test that
  // connects this way twice must clear events in between. A failed ASSERT here leaves this helper,
  // not the calling test.
  void Connect(Peer& peer, const std::string& host = "127.0.0.1") {
    net->Connect(host, peer.port());
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(WaitEvents("connected")) << Events();
    ASSERT_TRUE(net->IsConnected());
  }
  // SendMessage takes the buffer over and closes it, which must also hold when the message is
  // dropped or there is no connection.
  void Send(const std::string& body) {
    ByteBuffer* b = ByteBuffer::New();
    b->WriteBytes(body);
    net->SendMessage(b);
    EXPECT_TRUE(b->closed());
  }

  LuaManager* mLua = nullptr;
  NetworkManager* net = nullptr;
};

TEST_F(SocketClientTest, FramesBothWays) {
  Peer peer;
  Connect(peer);
  Send("0123456789");
  // The length is given explicitly because the first byte is zero and would end a plain literal.
  // Twelve bytes are the two of the length field plus ten of body.
  EXPECT_EQ(peer.Receive(12), std::string("\x00\x0A", 2) + "0123456789");
  const std::string big(65535, 'b');
  Send(big);
  EXPECT_EQ(peer.Receive(65537), Frame(big));

  // Two frames in one write, then one frame in three pieces, then the largest.
  peer.Send(Frame("one") + Frame("two"));
  ASSERT_TRUE(WaitEvents("connected message message")) << Events();
  const std::string f = Frame("three parts");
  // The frame is 13 bytes. The first piece is half of the length field, the second is its other
  // half plus "thr", and the last begins with "ee parts". The steps between let the client meet
  // each incomplete state, and neither may produce a message.
  peer.Send(f.substr(0, 1));
  Step(3);
  peer.Send(f.substr(1, 4));
  Step(3);
  EXPECT_EQ(Events(), "connected message message");
  peer.Send(f.substr(5) + Frame(""));  // an empty body waits for a byte behind it
  ASSERT_TRUE(WaitEvents("connected message message message")) << Events();
  peer.Send(Frame(big));
  // Five messages now: the empty body held back earlier is released by the first byte of this
  // frame and comes before it.
  ASSERT_TRUE(WaitEvents("connected message message message message message")) << Events();
  EXPECT_EQ(Body(1), "one");
  EXPECT_EQ(Body(2), "two");
  EXPECT_EQ(Body(3), "three parts");
  EXPECT_EQ(Body(4), "");
  EXPECT_EQ(Body(5), big);

  // Too long for the length field: dropped, the stream stays sound.
  mConsole->Clear();
  // One byte above the limit; 65536 would leave zero in a 16-bit length. The next read must begin
  // with the frame of "after", which shows that no part of the long message was written.
  Send(std::string(65536, 'x'));
  EXPECT_TRUE(mConsole->Dump().find("dropped") != std::string::npos) << mConsole->Dump();
  Send("after");
  EXPECT_EQ(peer.Receive(7), Frame("after"));
}

TEST_F(SocketClientTest, ScriptsBuildSendAndQueueMessages) {
  Peer peer;
  Connect(peer);
  // The script closes echo right after queueing, so the queued message must rest on its own
  // buffer. The event with nil must not show up among the recorded events.
  ASSERT_TRUE(mLua->state()->DoString(R"(
    local net = LuaHelper.GetNetManager()
    local b = ByteBuffer.New()
    b:WriteShort(7) b:WriteInt(1) b:WriteFloat(1) b:WriteString("ok")
    net:SendMessage(b)
    sent_closed = tostring(pcall(function() b:WriteByte(1) end))
    local echo = ByteBuffer.New()
    echo:WriteString("queued")
    NetworkManager.AddEvent(104, ByteBuffer.New(echo:ToBytes()))
    NetworkManager.AddEvent(999, nil)
    echo:Close()
  )"));
  // The body is 14 bytes: short 7 and int 1 low byte first, float 1 high byte first as 3F 80 00
  // 00, then a two-byte string length, low byte first, and "ok". The length field of the frame is
  // high byte first, unlike the string's.
  EXPECT_EQ(peer.Receive(16), Frame(std::string("\x07\x00\x01\x00\x00\x00\x3F\x80\x00\x00\x02\x00ok", 14)));
  EXPECT_EQ(Global("sent_closed"), "false");
  Step();
  EXPECT_EQ(Events(), "connected message");
  EXPECT_EQ(Body(1), std::string("\x06\x00queued", 8));
  // The string takes up the whole body, so the ReadInt that follows has no bytes left and must
  // raise an error.
  ASSERT_TRUE(mLua->state()->DoString(R"(
    local r = ByteBuffer.New(bodies[1])
    read_back = r:ReadString()
    ok_under = tostring(pcall(function() r:ReadInt() end))
  )"));
  EXPECT_EQ(Global("read_back"), "queued");
  EXPECT_EQ(Global("ok_under"), "false");
}

TEST_F(SocketClientTest, TenThousandFramesEachWay) {
  Peer peer;
  Connect(peer);
  std::string stream;
  for (int i = 0; i < 10000; ++i) stream += Frame(std::to_string(i));
  // Sent in one frame, they leave in bursts: in order, none lost or split.
  for (int i = 0; i < 10000; ++i) Send(std::to_string(i));
  EXPECT_EQ(peer.Receive(stream.size()), stream);
  // All 58890 bytes go out in separate writes, so the client may find a read ending at any point
  // in a frame.
  for (size_t at = 0; at < stream.size(); ++at) peer.Send(stream.substr(at, 1));
  ASSERT_TRUE(StepUntil([&] { return Global("tostring(#bodies)") == "10000"; }, 20)) << Global("#bodies");
  EXPECT_EQ(Body(1), "0");
  EXPECT_EQ(Body(10000), "9999");
  // The ten thousand messages plus the one "connected".
  EXPECT_EQ(Global("tostring(#events)"), "10001");
}

TEST_F(SocketClientTest, EndsOfAConnection) {
  {
    Peer peer;
    Connect(peer);
    peer.Drop();  // the peer closes
    ASSERT_TRUE(WaitEvents("connected disconnected")) << Events();
    EXPECT_FALSE(net->IsConnected());
  }
  // Connect waits for exactly "connected", so the events of the first half have to go.
  mLua->state()->DoString("events = {}");
  {
    Peer peer;
    Connect(peer);
    // IsConnected turns false at once, but the event comes in a later step. Closing from this side
    // is reported as "exception", closing by the peer as "disconnected".
    net->Disconnect();  // the pending read ends with an error
    EXPECT_FALSE(net->IsConnected());
    ASSERT_TRUE(WaitEvents("connected exception")) << Events();
    EXPECT_TRUE(peer.ClientClosed());
    Step(10);
    EXPECT_EQ(Events(), "connected exception");
  }
  mConsole->Clear();
  // Without a connection the buffer is still closed and a log line is written, but the scripts get
  // no event.
  Send("nobody");
  EXPECT_TRUE(mConsole->Contains("client.connected----->>false")) << mConsole->Dump();
  Step(3);
  EXPECT_EQ(Events(), "connected exception");
}

TEST_F(SocketClientTest, ASecondConnectSilencesTheFirstConnection) {
  Peer first, second;
  Connect(first);
  first.Send(Frame("stale"));
  // No Step lies between the stale frame and this call, so nothing from the first connection can
  // have reached the scripts yet.
  net->Connect("127.0.0.1", second.port());  // before the frame is dispatched
  ASSERT_TRUE(second.Accept());
  EXPECT_TRUE(first.ClientClosed());
  first.Drop();
  ASSERT_TRUE(WaitEvents("connected connected")) << Events();
  Step(10);
  EXPECT_EQ(Events(), "connected connected");  // no message, no disconnect from the first
  second.Send(Frame("fresh"));
  ASSERT_TRUE(WaitEvents("connected connected message")) << Events();
  EXPECT_EQ(Body(1), "fresh");
}

TEST_F(SocketClientTest, IPv6LoopbackAndAHostOfNoAddress) {
  Peer peer(true);
  Connect(peer, "::1");
  Send("v6");
  EXPECT_EQ(peer.Receive(4), Frame("v6"));
  net->Disconnect();
  ASSERT_TRUE(WaitEvents("connected exception")) << Events();

  mConsole->Clear();
  net->Connect("no-such-host.invalid", 9);
  ASSERT_TRUE(StepUntil([&] { return mConsole->Contains("host invalid"); }, 10)) << mConsole->Dump();
  // Ten seconds of game time go past the connect limit measured in the next test, so a time-out
  // left running would add "failed" to the events.
  StepSeconds(10, 0.25f);  // and no time-out either
  EXPECT_EQ(Events(), "connected exception");
}

TEST_F(SocketClientTest, AServerThatNeverAnswersFailsTheConnectOnce) {
  Peer silent(false, 0);
  // Fill the backlog: later handshakes go unanswered.
  int filler[2];
  // The connects do not block and their results are ignored; they just have to occupy the queue,
  // which nothing accepts from.
  for (int& fd : filler) {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(silent.port()));
    connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  usleep(100 * 1000);
  const double start = Time::time();
  net->Connect("127.0.0.1", silent.port());
  double failedAt = -1;
  // Each pass advances game time by 0.05 seconds but sleeps just 200 microseconds, so the limit is
  // measured in game time. The loop runs on to 12 seconds after the failure so that a second
  // "failed" would be noticed.
  while (Time::time() - start < 12) {
    Step(1, 0.05f);
    usleep(200);
    if (failedAt < 0 && Events() == "failed") failedAt = Time::time() - start;
  }
  for (int fd : filler) close(fd);
  EXPECT_EQ(Events(), "failed");
  EXPECT_GE(failedAt, 8.0);
  EXPECT_LE(failedAt, 9.1);
  EXPECT_TRUE(mConsole->Contains("connect failed: TIMEOUT!")) << mConsole->Dump();
}

TEST_F(SocketClientTest, AThousandConnectCyclesLeaveNoFilesBehind) {
  Peer peer(false, 64);
  Connect(peer);
  net->Disconnect();
  ASSERT_TRUE(WaitEvents("connected exception"));
  // Counted after one full cycle, so descriptors that are opened once and kept are already in the
  // baseline.
  const size_t files = OpenFiles();
  for (int i = 0; i < 1000; ++i) {
    net->Connect("127.0.0.1", peer.port());
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(StepUntil([&] { return net->IsConnected(); }, 5));
    net->Disconnect();
    peer.Drop();
  }
  // Polled instead of checked once, as descriptors may be released some time after Disconnect
  // returns.
  ASSERT_TRUE(StepUntil([&] { return OpenFiles() <= files; }, 10)) << OpenFiles() << " > " << files;
  EXPECT_LE(ByteBuffer::ScriptBuffers(), 1u);
}

}  // namespace
}  // namespace skiff::shell
