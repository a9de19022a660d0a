/*
 * Sends values from worker threads through a Channel and checks when and in what order its
 * receiver gets them on the main thread. Sent values wait until Step or Flush delivers them, so
 * the receivers here can fill plain vectors without a lock. Close ends delivery, both for values
 * still waiting and for later sends.
 */
#include "engine/thread/Channel.h"

#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "engine/thread/WorkQueue.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

using ChannelTest = test::EngineTest;

TEST_F(ChannelTest, ValuesArriveInSendOrderFlushDeliversNowCloseDropsTheRest) {
  WorkQueue& q = mEngine->System<WorkQueue>();
  std::vector<int> got;
  // Move-only values pass as they are.
  Channel<std::unique_ptr<int>> channel(q.mailbox(), [&](std::unique_ptr<int> v) { got.push_back(*v); });
  constexpr int SENDERS = 4, EACH = 250;
  std::vector<JobFuture<void>> senders;
  for (int s = 0; s < SENDERS; ++s)
    senders.push_back(q.Submit([channel, s] {
      for (int i = 0; i < EACH; ++i) channel.Send(std::make_unique<int>(s * 1000 + i));
    }));
  for (auto& s : senders) s.Wait();
  EXPECT_TRUE(got.empty());
  Step();
  ASSERT_EQ(got.size(), size_t{SENDERS * EACH});
  std::vector<int> next(SENDERS, 0);
  // Order is promised per sender, not between senders. A value splits into sender and index, so
  // 3249 is index 249 of sender 3; EACH must stay below 1000 for this to work.
  for (int v : got) ASSERT_EQ(v % 1000, next[v / 1000]++) << "sender " << v / 1000;

  got.clear();
  channel.Send(std::make_unique<int>(1));
  channel.Flush();
  EXPECT_EQ(got, std::vector<int>{1});
  channel.Send(std::make_unique<int>(2));
  channel.Close();
  channel.Send(std::make_unique<int>(3));
  Step();
  EXPECT_EQ(got, std::vector<int>{1});
}

TEST_F(ChannelTest, AReceiverMayCloseItsOwnChannel) {
  WorkQueue& q = mEngine->System<WorkQueue>();
  auto owner = std::make_shared<std::vector<int>>();  // what the receiver captures
  Channel<int> channel;
  // The channel is declared first so that the receiver can capture its address. Both values are
  // waiting when the first delivery closes the channel, so 2 is dropped.
  channel = Channel<int>(q.mailbox(), [&channel, owner](int v) {
    owner->push_back(v);
    channel.Close();
  });
  channel.Send(1);
  channel.Send(2);
  Step();
  EXPECT_EQ(*owner, std::vector<int>{1});
  EXPECT_EQ(owner.use_count(), 1);  // the closed channel let go of its receiver
}

}  // namespace
}  // namespace skiff
