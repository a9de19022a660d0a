/*
 * Takes web requests through their whole life against a local server: built, sent, moved along by
 * engine steps or by the system's own Serve, and ended by an answer, an error or an abort. A
 * request is held by shared_ptr, and its status, error text, body and byte counts stay readable
 * after the end. Tests either send and wait with Finish, or start a task that awaits the request.
 * Many then ask the server for its side of the story: the targets, methods, ranges and client
 * ports it saw.
 */
#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/Files.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestSystem.h"
#include "engine/task/Task.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TestHttpServer.h"

namespace skiff {
namespace {

using test::TestHttpServer;
using Fault = TestHttpServer::Fault;

// Bytes that are not text, so truncation and binary writes show.
std::string Blob(size_t n) {
  std::string s(n, '\0');
  // Indexes 0, 1, 2 and 7 give 0x00, 0x83, 0x06 and 0x96; at 7 the sum is 917 + 1 = 918, cut to
  // its low byte. The zero at the start also shows any code that treats the body as a C string.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  return s;
}

class WebRequestTest : public test::EngineTest {
 protected:
  // Steps the engine but does not send, so Send comes first. False means the request did not end
  // in time; callers assert on it, since the results mean little before the end.
  bool Finish(const std::shared_ptr<WebRequest>& req) {
    return StepUntil([&] { return req->isDone(); });
  }
  // Requests the system still holds. It drops to 0 once they have ended or been aborted.
  size_t Active() { return mEngine->System<WebRequestSystem>().activeCount(); }

  // Outlives TearDown, which closes the engine's kept-alive connections first.
  TestHttpServer mServer;
};

TEST_F(WebRequestTest, GetReadsTheBodyIntoMemoryOnceSent) {
  mServer.Serve("/hello.txt", "hello world");
  auto req = WebRequest::Get(mServer.Url("/hello.txt?v=3&r=9"));
  // Frames alone must not start a request that was only built.
  Step(3);
  EXPECT_FALSE(req->isDone());
  EXPECT_EQ(mServer.requestCount(), 0u);  // nothing goes out before Send

  req->Send();
  // The second Send must do nothing; the list of targets below would show a second request.
  req->Send();
  ASSERT_TRUE(Finish(req));
  EXPECT_FALSE(req->isError()) << req->error();
  EXPECT_EQ(req->error(), "");
  EXPECT_EQ(req->responseCode(), 200);
  EXPECT_EQ(req->text(), "hello world");
  EXPECT_EQ(req->downloadedBytes(), 11u);
  EXPECT_EQ(req->url(), mServer.Url("/hello.txt?v=3&r=9"));
  EXPECT_EQ(mServer.targets(), (std::vector<std::string>{"/hello.txt?v=3&r=9"}));  // sent once
  EXPECT_EQ(Active(), 0u);
}

TEST_F(WebRequestTest, HttpErrorStatusesAreErrorsWithTheStatusLine) {
  mServer.Serve("/broken", "fine");
  // Set without a count, unlike the one-shot faults below. The path does have a body, so the 500
  // comes from the fault and not from a missing file.
  mServer.SetFault("/broken", Fault::Status(500));
  struct Case {
    std::string path;
    long code;
    std::string error;
  } cases[] = {
      {"/missing", 404, "HTTP/1.1 404 Not Found"},
      {"/broken", 500, "HTTP/1.1 500 Internal Server Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto req = WebRequest::Get(mServer.Url(c.path));
    req->Send();
    ASSERT_TRUE(Finish(req));
    EXPECT_TRUE(req->isError());
    EXPECT_EQ(req->responseCode(), c.code);
    EXPECT_EQ(req->error(), c.error);
  }
}

TEST_F(WebRequestTest, ARefusedConnectionIsAnError) {
  // Nothing listens on this port, so the connection is refused at once. The assert stops the test
  // if no port could be found.
  const int port = TestHttpServer::UnusedPort();
  ASSERT_GT(port, 0);
  auto req = WebRequest::Get("http://127.0.0.1:" + std::to_string(port) + "/x");
  req->Send();
  ASSERT_TRUE(Finish(req));
  EXPECT_TRUE(req->isError());
  // No answer came, so there is no status to report.
  EXPECT_EQ(req->responseCode(), 0);
  EXPECT_NE(req->error().find("Couldn't connect to server"), std::string::npos) << req->error();
}

TEST_F(WebRequestTest, ABodyCutShortIsAnErrorAndTheNextRequestSucceeds) {
  const std::string body = Blob(20000);
  mServer.Serve("/data.bin", body);
  // Two ways for a body to end early; both must give the same error.
  for (Fault fault : {Fault::DropMidBody(), Fault::TruncatedBody()}) {
    SCOPED_TRACE(static_cast<int>(fault.kind));
    mServer.SetFault("/data.bin", fault, 1);
    auto failed = WebRequest::Get(mServer.Url("/data.bin"));
    failed->Send();
    ASSERT_TRUE(Finish(failed));
    EXPECT_TRUE(failed->isError());
    EXPECT_NE(failed->error().find("Transferred a partial file"), std::string::npos) << failed->error();
    EXPECT_LT(failed->downloadedBytes(), body.size());
    // Whatever was kept must be a true prefix of the body. Its length is left open, as it depends
    // on how much arrived before the cut.
    EXPECT_EQ(failed->text(), body.substr(0, failed->text().size()));

    // The fault was for one request only; the broken connection is not reused.
    auto retry = WebRequest::Get(mServer.Url("/data.bin"));
    retry->Send();
    ASSERT_TRUE(Finish(retry));
    EXPECT_FALSE(retry->isError()) << retry->error();
    EXPECT_EQ(retry->text(), body);
  }
  // Two faults, each with one failed request and one retry: 2 * 2 = 4. A higher count would mean
  // that a failed request was repeated behind the caller's back.
  EXPECT_EQ(mServer.CountFor("/data.bin"), 4u);
}

TEST_F(WebRequestTest, ASlowBodyArrivesOverSeveralFrames) {
  const std::string body = Blob(64 * 1024);
  mServer.Serve("/slow.bin", body);
  mServer.SetFault("/slow.bin", Fault::Slow(8, 30));
  auto req = WebRequest::Get(mServer.Url("/slow.bin"));
  req->Send();
  // Distinct byte counts seen while the request was still running. As a set it drops repeats from
  // frames in which nothing arrived, and keeps the rest in order.
  std::set<uint64_t> partial;
  ASSERT_TRUE(StepUntil([&] {
    if (!req->isDone() && req->downloadedBytes() > 0) partial.insert(req->downloadedBytes());
    return req->isDone();
  }));
  EXPECT_FALSE(req->isError()) << req->error();
  EXPECT_EQ(req->text(), body);
  EXPECT_EQ(req->downloadedBytes(), body.size());
  // Progress was visible in between, growing.
  EXPECT_GE(partial.size(), 2u);
  // The largest count seen in between must still be short of the whole, so the body was caught on
  // its way and not only after its last byte.
  EXPECT_LT(*partial.rbegin(), body.size());
}

TEST_F(WebRequestTest, GetToFileWritesTheBodyAndCreatesFolders) {
  const std::string body = Blob(100000);
  ASSERT_TRUE(files::WriteAtomic(mDir.path() / "site" / "pack" / "a.bin", body));
  mServer.ServeFolder(mDir.path() / "site");
  // Neither "out" nor "deep" exists yet.
  const auto target = mDir.path() / "out" / "deep" / "a.bin.download";

  auto req = WebRequest::GetToFile(mServer.Url("/pack/a.bin?r=1"), target.string());
  req->Send();
  ASSERT_TRUE(Finish(req));
  EXPECT_FALSE(req->isError()) << req->error();
  EXPECT_EQ(files::ReadAll(target), body);
  EXPECT_EQ(req->downloadedBytes(), body.size());
  // The body went to the file alone; no second copy is kept in memory.
  EXPECT_EQ(req->text(), "");

  // An error answer does not land in the file; its body stays readable.
  const auto missing = mDir.path() / "out" / "missing.bin";
  auto notFound = WebRequest::GetToFile(mServer.Url("/pack/none.bin"), missing.string());
  notFound->Send();
  ASSERT_TRUE(Finish(notFound));
  EXPECT_EQ(notFound->responseCode(), 404);
  // The 404 must not even create an empty file, which a caller could take for a finished download.
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_EQ(notFound->text(), "not found");
}

TEST_F(WebRequestTest, GetToFileKeepsWhatArrivedBeforeADrop) {
  const std::string body = Blob(30000);
  mServer.Serve("/cut.bin", body);
  mServer.SetFault("/cut.bin", Fault::DropMidBody());
  const auto target = mDir.path() / "cut.bin.download";
  auto req = WebRequest::GetToFile(mServer.Url("/cut.bin"), target.string());
  req->Send();
  ASSERT_TRUE(Finish(req));
  EXPECT_TRUE(req->isError());
  // An error does not delete the file. What is left must be an exact prefix as long as
  // downloadedBytes() says, because a later request can go on from there with SetResumeFrom.
  auto kept = files::ReadAll(target);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->size(), req->downloadedBytes());
  EXPECT_LT(kept->size(), body.size());
  EXPECT_EQ(*kept, body.substr(0, kept->size()));
}

// A file holding the first bytes (and, after them, bytes a crash left that
// must go) asks for the rest.
TEST_F(WebRequestTest, AResumedDownloadAppendsA206AndStartsOverOnA200) {
  const std::string body = Blob(50000);
  // With 20000 of 50000 bytes in place the range is "bytes=20000-". A 206 then brings the other
  // 30000, while a 200 brings all 50000 from the start.
  const size_t have = 20000;
  mServer.Serve("/r.bin", body);
  for (bool ignore : {false, true}) {
    SCOPED_TRACE(ignore ? "server ignores ranges" : "server answers ranges");
    mServer.IgnoreRanges(ignore);
    // Makes requests().at(0) this round's request, not the one from the round before.
    mServer.ClearRequests();
    const auto target = mDir.path() / "r.bin.download";
    // The file starts with 20021 bytes: the prefix and 21 bytes of junk. Appending without first
    // cutting it back to 20000 would leave the junk in the middle.
    ASSERT_TRUE(files::WriteAtomic(target, body.substr(0, have) + "junk after the prefix"));
    auto req = WebRequest::GetToFile(mServer.Url("/r.bin"), target.string());
    // The exact size of the finished file, which both ways of answering reach and must be allowed
    // to reach.
    req->SetMaxBytes(body.size());
    req->SetResumeFrom(have);
    req->Send();
    ASSERT_TRUE(Finish(req));
    EXPECT_FALSE(req->isError()) << req->error();
    EXPECT_EQ(files::ReadAll(target), body);
    EXPECT_EQ(mServer.requests().at(0).range, "bytes=" + std::to_string(have) + "-");
    EXPECT_EQ(req->responseCode(), ignore ? 200 : 206);
    // downloadedBytes() counts what this request received, 30000 or 50000; fileBytes() counts what
    // the file holds, 50000 either way.
    EXPECT_EQ(req->downloadedBytes(), ignore ? body.size() : body.size() - have);
    EXPECT_EQ(req->fileBytes(), body.size());
  }
}

// A task waiting on a request goes on in the poll that ends it, so a chain
// of requests does not take a frame each.
Task FetchChain(std::string url, int count, int& fetched) {
  // The URL is taken by value, so it lives in the coroutine for as long as the task runs. The
  // counter is the caller's and has to outlive the task.
  for (int i = 0; i < count; ++i) {
    auto req = WebRequest::Get(url);
    req->Send();
    co_await *req;
    if (!req->isError()) ++fetched;
  }
}

TEST_F(WebRequestTest, ATaskGoesOnInThePollThatEndsItsRequest) {
  mServer.Serve("/tiny.txt", "x");
  int fetched = 0;
  StartTask(nullptr, FetchChain(mServer.Url("/tiny.txt"), 20, fetched));
  // One frame, then the time between frames until nothing is in flight.
  Step();
  // No Step follows, so the rest of the 20 requests can only come from the task being resumed
  // inside this call. A task that had to wait for the next frame would leave the count short. The
  // ten seconds are only an upper bound.
  mEngine->System<WebRequestSystem>().Serve(std::chrono::steady_clock::now() + std::chrono::seconds(10));
  EXPECT_EQ(fetched, 20);
  EXPECT_EQ(RunningTaskCount(), 0u);
}

TEST_F(WebRequestTest, PostFormSendsEscapedFields) {
  mServer.Serve("/submit", "ok");
  // The city is split into two literals because a hex escape takes every hex digit after it: the
  // "be" of the second half would otherwise become part of \xB8.
  auto req = WebRequest::PostForm(mServer.Url("/submit?from=test"), {{"name", "Ann Lee"},
                                                                     {"q", "a&b=c/+%"},
                                                                     {"city",
                                                                      "K\xC3\xB8"
                                                                      "benhavn"}});
  req->Send();
  ASSERT_TRUE(Finish(req));
  EXPECT_FALSE(req->isError()) << req->error();
  EXPECT_EQ(req->text(), "ok");
  auto seen = mServer.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/submit?from=test");
  EXPECT_EQ(seen[0].contentType, "application/x-www-form-urlencoded");
  // A space becomes %20, not a plus, and the plus itself becomes %2B. The & and = inside a value
  // are escaped, so only the real separators stay bare: "a&b=c/+%" gives a%26b%3Dc%2F%2B%25. The
  // two UTF-8 bytes of the city's second letter are escaped one by one.
  EXPECT_EQ(seen[0].body, "name=Ann%20Lee&q=a%26b%3Dc%2F%2B%25&city=K%C3%B8benhavn");
}

TEST_F(WebRequestTest, RedirectsAreFollowedToTheFinalAnswer) {
  mServer.Serve("/v2/ver.txt", "2");
  mServer.Redirect("/ver.txt", "/v2/ver.txt");
  // A redirect to a path that is not served, so the chain ends in a 404.
  mServer.Redirect("/gone.txt", "/v2/none.txt", 301);
  auto req = WebRequest::Get(mServer.Url("/ver.txt?r=5"));
  req->Send();
  ASSERT_TRUE(Finish(req));
  EXPECT_FALSE(req->isError()) << req->error();
  EXPECT_EQ(req->responseCode(), 200);
  EXPECT_EQ(req->text(), "2");

  auto gone = WebRequest::Get(mServer.Url("/gone.txt"));
  gone->Send();
  ASSERT_TRUE(Finish(gone));
  EXPECT_EQ(gone->responseCode(), 404);
  EXPECT_EQ(gone->error(), "HTTP/1.1 404 Not Found");  // the last answer's status, not the redirect's
  // Each hop is a request of its own, in order. The query of the first URL is not carried over,
  // since the redirect names its target without one.
  EXPECT_EQ(mServer.targets(), (std::vector<std::string>{"/ver.txt?r=5", "/v2/ver.txt", "/gone.txt", "/v2/none.txt"}));
}

TEST_F(WebRequestTest, SequentialRequestsToOneHostShareAConnection) {
  mServer.Serve("/a", "A");
  mServer.Serve("/b", "B");
  // One after the other: each request ends before the next is sent, so its connection is free to
  // be used again.
  for (const char* path : {"/a", "/b", "/a"}) {
    auto req = WebRequest::Get(mServer.Url(path));
    req->Send();
    ASSERT_TRUE(Finish(req));
    ASSERT_FALSE(req->isError()) << req->error();
  }
  auto seen = mServer.requests();
  ASSERT_EQ(seen.size(), 3u);
  // The server sees every request come from the same client socket.
  EXPECT_EQ(seen[1].remotePort, seen[0].remotePort);
  // A new connection would normally show another client port.
  EXPECT_EQ(seen[2].remotePort, seen[0].remotePort);
}

// out and frames belong to the caller and must live until the task has ended.
Task Fetch(std::string url, std::string& out, int64_t& frames) {
  // Started from inside a frame, where the first request creates the system.
  co_await NextFrame();
  auto req = WebRequest::Get(std::move(url));
  req->Send();
  // Read after Send, so the difference covers the wait alone and not the frame skipped at the
  // start.
  const int64_t start = Time::frameCount();
  co_await *req;
  frames = Time::frameCount() - start;
  out = req->isError() ? "error: " + req->error() : req->text();
}

TEST_F(WebRequestTest, ATaskAwaitsARequest) {
  mServer.Serve("/config.json", "{\"v\":1}");
  std::string out;
  // Stays at -1 if the task never gets past its await, which the last check then catches.
  int64_t frames = -1;
  StartTask(nullptr, Fetch(mServer.Url("/config.json"), out, frames));
  ASSERT_TRUE(StepUntil([] { return RunningTaskCount() == 0; }));
  EXPECT_EQ(out, "{\"v\":1}");
  EXPECT_GE(frames, 1);  // resumed in a later frame, not at once
}

TEST_F(WebRequestTest, AbortEndsATransferAndTheSystemKeepsUnownedOnesAlive) {
  const std::string body = Blob(64 * 1024);
  mServer.Serve("/slow.bin", body);
  mServer.SetFault("/slow.bin", Fault::Slow(10, 40));

  auto req = WebRequest::Get(mServer.Url("/slow.bin"));
  req->Send();
  // Waits for the first bytes, so that the abort hits a running transfer and not one still
  // connecting.
  ASSERT_TRUE(StepUntil([&] { return req->downloadedBytes() > 0; }));
  req->Abort();
  // Abort takes effect before it returns: the request is done and released without another step.
  EXPECT_TRUE(req->isDone());
  EXPECT_EQ(req->error(), "aborted");
  EXPECT_EQ(Active(), 0u);
  const uint64_t got = req->downloadedBytes();
  Step(5);
  // Five more frames must bring nothing, although the server still had data to send.
  EXPECT_EQ(req->downloadedBytes(), got);

  // Dropping the last outside reference does not cancel the transfer.
  mServer.Serve("/small", "s");
  auto unowned = WebRequest::Get(mServer.Url("/small"));
  // A weak_ptr watches the request without keeping it alive. Once the test's own pointer is reset,
  // it can only be the system's reference that keeps it from expiring, and the system lets go when
  // the transfer ends.
  std::weak_ptr<WebRequest> watch = unowned;
  unowned->Send();
  unowned.reset();
  EXPECT_FALSE(watch.expired());
  ASSERT_TRUE(StepUntil([&] { return watch.expired(); }));
  // Shows that the request ended by being served, not by being dropped unsent.
  EXPECT_EQ(mServer.CountFor("/small"), 1u);
}

TEST_F(WebRequestTest, EngineTeardownAbortsWhatIsInFlight) {
  mServer.Serve("/slow.bin", Blob(32 * 1024));
  mServer.SetFault("/slow.bin", Fault::Slow(10, 40));
  auto req = WebRequest::Get(mServer.Url("/slow.bin"));
  req->Send();
  ASSERT_TRUE(StepUntil([&] { return req->downloadedBytes() > 0; }));
  // The test's pointer keeps the request object alive past the engine, so its final state can
  // still be read.
  mEngine.reset();
  EXPECT_TRUE(req->isDone());
  EXPECT_EQ(req->error(), "aborted");

  // Without an engine a request ends at once.
  auto orphan = WebRequest::Get(mServer.Url("/slow.bin"));
  // With no engine there is nothing to drive the transfer, so Send has to end the request itself;
  // otherwise whoever waits for isDone() would wait forever.
  orphan->Send();
  EXPECT_TRUE(orphan->isDone());
  EXPECT_EQ(orphan->error(), "no engine");
}

}  // namespace
}  // namespace skiff
