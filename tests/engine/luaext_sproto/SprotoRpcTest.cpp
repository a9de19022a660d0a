// RPC through sproto hosts: request/response sessions, replies without
// content, fire-and-forget, and two Lua states talking over loopback TCP.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/luaext_sproto/LuaTestState.h"

namespace skiff::test {
namespace {

// Each row makes a full trip. In the first, request("add", {a=1, b=2}, 1, 77) reaches the server
// as a REQUEST with those arguments and ud 77, and respond({sum=3}, 77) comes back to the client
// as a RESPONSE for session 1. Replies must go to the host whose attach made the request, because
// that host remembers the open sessions. Rows without a session get no responder, so the client
// dispatches nothing for them.
TEST(SprotoRpcTest, SessionsPairRequestsWithTheirResponses) {
  LuaTestState lua;
  lua.SetString("RPC", RPC_SCHEMA);
  // Rows contain nil holes, which make the length of a table unreliable, so unpack is given the
  // bounds 1 and 7. The values 2^40 and 2^33 check that integers and sessions wider than 32 bits
  // survive. Rows two and three differ in the reply: an empty table must arrive as a table, nil as
  // nil.
  EXPECT_EQ(lua.Run(R"(
    local sproto = require "sproto"
    local sp = sproto.parse(RPC)
    local server, client = sp:host "package", sp:host()
    local request = client:attach(sp)
    -- name, args, session, ud; what the server sees; its reply; what the client sees
    local cases = {
      { "add", { a = 1, b = 2 }, 1, 77, { a = 1, b = 2 }, { sum = 3 }, { sum = 3 } },
      { "add", { a = -5, b = 2^40 }, 2, nil, { a = -5, b = 2^40 }, {}, {} },
      { "confirm", { x = 1, y = 2 }, 3, 5, { x = 1, y = 2 }, nil, nil },     -- response nil
      { "quit", nil, 2^33, nil, nil, { x = 7 }, { x = 7 } },                  -- no request type
      { "ping", nil, nil, 8, nil },                                            -- no session: no reply
      { "add", nil, nil, nil, {} },                                            -- args default to {}
    }
    for i, c in ipairs(cases) do
      local name, args, session, ud, seen, reply, got = unpack(c, 1, 7)
      local kind, pname, rargs, respond, rud = server:dispatch(request(name, args, session, ud))
      assert(kind == "REQUEST" and pname == name, "case " .. i .. ": " .. tostring(kind) .. " " .. tostring(pname))
      assert(deq(rargs, seen) and rud == ud, "case " .. i .. ": request args")
      assert((respond ~= nil) == (session ~= nil), "case " .. i .. ": responder")
      if respond then
        local rkind, rsession, back, bud = client:dispatch(respond(reply, ud))
        assert(rkind == "RESPONSE" and rsession == session, "case " .. i .. ": response header")
        assert(deq(back, got) and bud == ud, "case " .. i .. ": response args")
      end
    end
    return "ok")"),
            "ok");
}

// These calls encode only the body, with no package header and no session. request_encode also
// returns the protocol's tag and request_decode its name, which is why both appear in the joined
// result.
TEST(SprotoRpcTest, ProtocolBodiesEncodeByName) {
  LuaTestState lua;
  lua.SetString("RPC", RPC_SCHEMA);
  // Booleans go through tostring because table.concat accepts only strings and numbers. The
  // brackets make the empty body of ping visible as "[]", followed by its tag 2. A protocol can be
  // looked up by name or by tag: "quit" exists, 9 does not, and tag 4 leads back to quit.
  EXPECT_EQ(lua.Run(R"(
    local sp = require("sproto").parse(RPC)
    local bin, tag = sp:request_encode("add", { a = 4, b = 5 })
    local args, name = sp:request_decode("add", bin)
    local reply = sp:response_decode("add", sp:response_encode("add", { sum = 9 }))
    local none = { sp:request_encode("ping") }
    return table.concat({ tag, name, tostring(deq(args, { a = 4, b = 5 })), reply.sum, "[" .. none[1] .. "]",
      none[2], tostring(sp:exist_proto("quit")), tostring(sp:exist_proto(9)), tostring(sp:exist_type("Point")),
      tostring(sp:exist_type("add.request")), tostring(sp:exist_type("Nope")), sp:queryproto(4).name }, " "))"),
            "1 add true 9 [] 2 true false true true false quit");
}

// Each failure must raise an error that names the session, protocol or package type concerned, or
// says what the message lacks.
TEST(SprotoRpcTest, MisroutedMessagesRaise) {
  LuaTestState lua;
  lua.SetString("RPC", RPC_SCHEMA);
  // One complete exchange on session 4 comes first. The client has already taken the reply, which
  // closes the session, so dispatching the same bytes again in the first case must fail.
  lua.Run(R"(
    sproto = require "sproto"
    core = require "sproto.core"
    sp = sproto.parse(RPC)
    server, client = sp:host(), sp:host()
    request = client:attach(sp)
    local _, _, _, respond = server:dispatch(request("add", { a = 1 }, 4))
    reply = respond({ sum = 1 })
    client:dispatch(reply)
  )");
  struct Case {
    const char* code;
    const char* message;
  };
  // Headers that request() would never produce are encoded by hand as a package and packed, since
  // dispatch unpacks its input first. A header with no type counts as a response, so the empty one
  // is refused for its missing session and not for an unknown protocol.
  const Case cases[] = {
      {"client:dispatch(reply)", "unknown session 4"},  // answered already
      {"request('nope', {})", "unknown protocol nope"},
      {"server:dispatch(core.pack(sp:encode('package', { type = 99 })))", "unknown protocol tag 99"},
      {"server:dispatch(core.pack(sp:encode('package', {})))", "response without a session"},
      // An 8-byte header leaves no padding to stand in for the body.
      {"server:dispatch(core.pack(sp:encode('package', { type = 1, session = 1, ud = 1 })))", "message has no body"},
      {"sp:host('nothing')", "unknown package type nothing"},
      {"server:dispatch('\\255')", "Invalid unpack stream"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // The streamed call is evaluated only when the check fails, and then runs the chunk a second
    // time, so a case has to fail the same way when repeated.
    EXPECT_NE(lua.Error(c.code).find(c.message), std::string::npos) << lua.Error(c.code);
  }
}

// TCP keeps no message boundaries, so both states frame their messages with these same functions.
// A message of 300 bytes is sent as 1, 44 and then its bytes, and recv computes 1 * 256 + 44. The
// longest message is 65535 bytes; above that the first length byte would exceed 255 and
// string.char raises.
const char* const FRAMING = R"(
  socket = require "socket.core"
  sproto = require "sproto"
  core = require "sproto.core"
  -- 2-byte big-endian length, then the packed message
  function send(c, msg)
    assert(c:send(string.char(math.floor(#msg / 256), #msg % 256) .. msg))
  end
  function recv(c)
    local h = assert(c:receive(2))
    return assert(c:receive(h:byte(1) * 256 + h:byte(2)))
  end
)";

// The client shares the server's schema through a slot, as a loader service would.
TEST(SprotoRpcTest, TwoStatesTalkOverLoopback) {
  // Locals are destroyed in reverse order, so being declared first keeps this state and its schema
  // alive until the client is gone.
  LuaTestState server;
  LuaTestState client;  // closed first: it borrows the server's schema
  server.SetString("RPC", RPC_SCHEMA);
  server.Run(FRAMING);
  client.Run(FRAMING);
  // Slot 3 must be filled before the client calls loadproto(3). Port 0 lets the system choose a
  // free port, which getsockname reports. The timeout turns a missing client into an error instead
  // of a hang.
  const std::string port = server.Run(R"(
    sp = sproto.parse(RPC)
    core.saveproto(sp.__cobj, 3)
    host = sp:host()
    listener = assert(socket.tcp())
    assert(listener:bind("127.0.0.1", 0))
    assert(listener:listen(4))
    listener:settimeout(5)
    local _, port = listener:getsockname()
    return port)");
  ASSERT_GT(std::stoi(port), 0);
  client.SetString("PORT", port);
  // One thread plays both sides in turn. This works because the kernel completes the connection
  // through the listen backlog and buffers these small messages before the server calls accept.
  ASSERT_EQ(client.Run(R"(
    sp = sproto.sharenew(core.loadproto(3))
    host = sp:host()
    request = host:attach(sp)
    conn = assert(socket.tcp())
    conn:settimeout(5)
    assert(conn:connect("127.0.0.1", tonumber(PORT)))
    send(conn, request("add", { a = 20, b = 22 }, 1))
    send(conn, request("ping", nil, nil, 6))
    send(conn, request("confirm", { x = 1, y = 2 }, 2, 9))
    return "sent")"),
            "sent");
  // The requests are read in the order they were sent. ping carries no session, so it has no
  // responder and gets no answer, which leaves two replies for the client. Closing the connection
  // here does not lose them, as they are already on their way.
  EXPECT_EQ(server.Run(R"(
    local conn = assert(listener:accept())
    conn:settimeout(5)
    local log = {}
    for _ = 1, 3 do
      local kind, name, args, respond, ud = host:dispatch(recv(conn))
      log[#log + 1] = kind .. " " .. name .. " " .. tostring(respond ~= nil) .. " " .. tostring(ud)
      if name == "add" then
        send(conn, respond({ sum = args.a + args.b }))
      elseif name == "confirm" then
        send(conn, respond(nil, ud))
      end
    end
    conn:close()
    return table.concat(log, "; "))"),
            "REQUEST add true nil; REQUEST ping false 6; REQUEST confirm true 9");
  // Exactly two replies are read; waiting for a third would fail. The sum is 20 + 22 = 42, and "-"
  // stands for the reply to confirm, which has no content but still brings back ud 9.
  EXPECT_EQ(client.Run(R"(
    local log = {}
    for _ = 1, 2 do
      local kind, session, args, ud = host:dispatch(recv(conn))
      log[#log + 1] = kind .. " " .. session .. " " .. (args and args.sum or "-") .. " " .. tostring(ud)
    end
    conn:close()
    return table.concat(log, "; "))"),
            "RESPONSE 1 42 nil; RESPONSE 2 - 9");
}

}  // namespace
}  // namespace skiff::test
