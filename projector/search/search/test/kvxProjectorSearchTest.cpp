#include "kvxProjectorSearch.h"
#include "kvxLanscoutClock.h"
#include "kvxSearchResponder.h"
#include "kvxSearchTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <poll.h>
#include <set>
#include <thread>

namespace
{
using namespace kvx::lanscout;
using namespace kvx::lanscout::test;
using kvx::projsim::SearchProjector;
using kvx::projsim::SearchReplyForm;
using kvx::projsim::SearchResponder;

std::set<std::string> Addresses(Collected const &c)
{
  std::set<std::string> found;
  for (auto const &r : c.Results)
    found.insert(SearchReplies::Text(r.data(), 32, 16));
  return found;
}

class ProjectorSearchTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    LanscoutClock::SetFake(false);
    ResetCollector();
    ASSERT_TRUE(responder.Start());
    search = ProjectorSearch::Create(Settings());
    ASSERT_TRUE(search);
  }
  void TearDown() override
  {
    search.reset();
    LanscoutClock::SetFake(false);
  }

  SearchResponder responder{{.Projectors = 3, .FirstAddress = "127.0.0.2", .Port = 0}};
  std::unique_ptr<ProjectorSearch> search;
};

TEST_F(ProjectorSearchTest, SingleAndRangeSearchesFindTheThree)
{
  int port = responder.Port();
  std::vector<ProjectorSearchTarget> single = {Target("127.0.0.2", port), Target("127.0.0.3", port),
                                               Target("127.0.0.4", port)};
  ASSERT_EQ(search->Start(Job(LANSCOUT_KIND_SINGLE, single)), 1);
  Collected c = WaitForEnds(1);
  ASSERT_EQ(c.Ends, std::vector<int>{0});
  EXPECT_EQ(Addresses(c), (std::set<std::string>{"127.0.0.2", "127.0.0.3", "127.0.0.4"}));
  for (auto const &r : c.Results)
  {
    EXPECT_EQ(SearchReplies::Get32(r.data(), 20), 32u);
    EXPECT_EQ(SearchReplies::Text(r.data(), 96, 32).rfind("PROJECTOR ", 0), 0u);
  }
  // All answered: the search ended at once, without resends.
  EXPECT_EQ(responder.Requests(0), 1);

  ResetCollector();
  std::vector<ProjectorSearchTarget> range = {Target("127.0.0.2", port, "127.0.0.4")};
  ASSERT_EQ(search->Start(Job(LANSCOUT_KIND_RANGE, range)), 1);
  c = WaitForEnds(1);
  ASSERT_EQ(c.Ends, std::vector<int>{0});
  EXPECT_EQ(Addresses(c), (std::set<std::string>{"127.0.0.2", "127.0.0.3", "127.0.0.4"}));
}

TEST_F(ProjectorSearchTest, BroadcastFindsTheThreeAndSendsFollowUps)
{
  std::vector<ProjectorSearchTarget> all = {Target("127.255.255.255", responder.Port())};
  ASSERT_EQ(search->Start(Job(LANSCOUT_KIND_BROADCAST, all, 300, 0)), 1);
  Collected c = WaitForEnds(1);
  ASSERT_EQ(c.Ends, std::vector<int>{0});
  EXPECT_EQ(Addresses(c), (std::set<std::string>{"127.0.0.2", "127.0.0.3", "127.0.0.4"}));
  for (int p = 0; p < 3; ++p)
    EXPECT_EQ(responder.FollowUps(p), 1);
}

TEST_F(ProjectorSearchTest, DoubleReplyDeliveredOnceUnlessMarked)
{
  for (int byte95 : {0, 1, 2, 5})
  {
    SCOPED_TRACE(byte95);
    ResetCollector();
    SearchProjector p = responder.Get(0);
    p.Copies = 2;
    p.Byte95 = static_cast<int8_t>(byte95);
    responder.Set(0, p);
    // A silent second target keeps the search open for the second copy.
    std::vector<ProjectorSearchTarget> targets = {Target("127.0.0.2", responder.Port()),
                                                  Target("127.0.0.9", responder.Port())};
    ASSERT_EQ(search->Start(Job(LANSCOUT_KIND_SINGLE, targets, 300, 0)), 1);
    Collected c = WaitForEnds(1);
    int delivered = 0;
    for (auto const &r : c.Results)
      delivered += SearchReplies::Get32(r.data(), 20) == 32 ? 1 : 0;
    EXPECT_EQ(delivered, byte95 >= 2 ? 2 : 1);
  }
}

TEST_F(ProjectorSearchTest, ReplySourcesOutsideTheTargetsAreDropped)
{
  Peer stranger("127.0.0.9");
  Peer target("127.0.0.5");
  ASSERT_TRUE(stranger.Bound() && target.Bound());
  std::vector<ProjectorSearchTarget> targets = {Target("127.0.0.5", target.Port())};
  uint16_t sequence = search->Sequence();
  ASSERT_EQ(search->Start(Job(LANSCOUT_KIND_SINGLE, targets, 2000, 0)), 1);
  for (auto const &reply :
       {ExtendedReply("127.0.0.9"), OrdinaryReply(sequence, "127.0.0.9", 8),
        OrdinaryReply(sequence, "127.0.0.9", 0, 2), OrdinaryReply(sequence, "127.0.0.9")})
    stranger.SendTo(reply, search->LocalPort());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(Snapshot().Results.empty());
  target.SendTo(OrdinaryReply(sequence, "127.0.0.5"), search->LocalPort());
  Collected c = WaitForEnds(1);
  ASSERT_EQ(c.Ends, std::vector<int>{0});
  EXPECT_EQ(Addresses(c), std::set<std::string>{"127.0.0.5"});
}

TEST_F(ProjectorSearchTest, ARepliesAddressIsTheSendersAndOneNamingAnotherIsRefused)
{
  Peer target("127.0.0.5");
  ASSERT_TRUE(target.Bound());
  std::vector<ProjectorSearchTarget> targets = {Target("127.0.0.5", target.Port())};
  uint16_t sequence = search->Sequence();
  ASSERT_EQ(search->Start(Job(LANSCOUT_KIND_SINGLE, targets, 2000, 0)), 1);
  // One answering projector speaking for others: every form, the reply
  // marked 8 (delivered whatever the sequence) too.
  for (auto const &reply :
       {ExtendedReply("10.66.6.6"), OrdinaryReply(sequence, "198.51.100.7", 8),
        OrdinaryReply(sequence, "10.66.6.6", 0, 2), OrdinaryReply(sequence, "127.0.0.9")})
    target.SendTo(reply, search->LocalPort());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(Snapshot().Results.empty());
  // A reply without an address text is the sender's.
  target.SendTo(OrdinaryReply(sequence, ""), search->LocalPort());
  Collected c = WaitForEnds(1);
  ASSERT_EQ(c.Ends, std::vector<int>{0});
  EXPECT_EQ(Addresses(c), std::set<std::string>{"127.0.0.5"});
  // After the end, a marked reply still arrives, but only for its sender.
  ResetCollector();
  target.SendTo(OrdinaryReply(sequence, "10.66.6.6", 8), search->LocalPort());
  target.SendTo(OrdinaryReply(sequence, "127.0.0.5", 8), search->LocalPort());
  for (int i = 0; i < 200 && Snapshot().Results.empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(Addresses(Snapshot()), std::set<std::string>{"127.0.0.5"});
}

TEST_F(ProjectorSearchTest, BroadcastRepliesCountOnlyFromTheAdaptersNetwork)
{
  search = ProjectorSearch::Create(Settings("127.0.0.1", "255.255.255.0"));
  ASSERT_TRUE(search);
  Peer inside("127.0.0.9");
  Peer outside("127.0.1.9");
  std::vector<ProjectorSearchTarget> targets = {Target("127.0.0.255", inside.Port())};
  uint16_t sequence = search->Sequence();
  ASSERT_EQ(search->Start(Job(LANSCOUT_KIND_BROADCAST, targets, 300, 0)), 1);
  outside.SendTo(OrdinaryReply(sequence, "127.0.1.9"), search->LocalPort());
  inside.SendTo(OrdinaryReply(sequence, "127.0.0.9"), search->LocalPort());
  Collected c = WaitForEnds(1);
  EXPECT_EQ(Addresses(c), std::set<std::string>{"127.0.0.9"});
}

TEST_F(ProjectorSearchTest, ExtendedReplyArrivesAfterTheEndButOldOrdinaryDoesNot)
{
  Peer target("127.0.0.2", 0);
  std::vector<ProjectorSearchTarget> targets = {Target("127.0.0.2", responder.Port())};
  uint16_t sequence = search->Sequence();
  ASSERT_EQ(search->Start(Job(LANSCOUT_KIND_SINGLE, targets)), 1);
  ASSERT_EQ(WaitForEnds(1).Ends, std::vector<int>{0});
  EXPECT_EQ(search->Sequence(), sequence + 1);
  ResetCollector();
  target.SendTo(OrdinaryReply(sequence, "127.0.0.2"), search->LocalPort());
  target.SendTo(ExtendedReply("127.0.0.2"), search->LocalPort());
  for (int i = 0; i < 200 && Snapshot().Results.empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  Collected c = Snapshot();
  ASSERT_EQ(c.Results.size(), 1u);
  EXPECT_EQ(SearchReplies::Text(c.Results[0].data(), 96, 32), "LATE");
  EXPECT_EQ(c.Results[0][4], 0x5F);
}

TEST_F(ProjectorSearchTest, SequenceAfterFFFFIsOne)
{
  search->SetSequence(0xFFFF);
  std::vector<ProjectorSearchTarget> targets = {Target("127.0.0.3", responder.Port())};
  ASSERT_EQ(search->Start(Job(LANSCOUT_KIND_SINGLE, targets)), 1);
  Collected c = WaitForEnds(1);
  ASSERT_EQ(c.Results.size(), 1u);
  EXPECT_EQ(SearchReplies::Get16(c.Results[0].data(), 8), 0xFFFF);
  EXPECT_EQ(search->Sequence(), 1);
}

TEST_F(ProjectorSearchTest, RefusedJobs)
{
  int port = responder.Port();
  std::vector<ProjectorSearchTarget> reversed = {Target("127.0.0.9", port, "127.0.0.2"),
                                                 Target("127.0.1.0", port, "127.0.2.0")};
  EXPECT_EQ(search->Start(Job(LANSCOUT_KIND_RANGE, reversed)), 0);
  std::vector<ProjectorSearchTarget> many(257, Target("127.0.0.9", port));
  EXPECT_EQ(search->Start(Job(LANSCOUT_KIND_SINGLE, many)), 0);
  ProjectorSearchJob none = Job(LANSCOUT_KIND_SINGLE, many);
  none.Targets = nullptr;
  EXPECT_EQ(search->Start(none), 0);
  EXPECT_FALSE(search->Running());
  many.pop_back();
  EXPECT_EQ(search->Start(Job(LANSCOUT_KIND_SINGLE, many)), 1);
  EXPECT_EQ(search->Stop(), 1);
  EXPECT_EQ(WaitForEnds(1).Ends, std::vector<int>{1});
}

TEST(ProjectorSearch, CreateRefusesAllZeroOrAllOneHostParts)
{
  EXPECT_FALSE(ProjectorSearch::Create(Settings("127.0.0.0", "255.255.255.0")));
  EXPECT_FALSE(ProjectorSearch::Create(Settings("127.0.0.255", "255.255.255.0")));
  EXPECT_TRUE(ProjectorSearch::Create(Settings("127.0.0.1", "255.255.255.0")));
}

// One silent target alone on the fake clock.
class SilentTargetTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ResetCollector();
    LanscoutClock::SetFake(true);
    ASSERT_TRUE(silent.Bound());
    search = ProjectorSearch::Create(Settings());
    ASSERT_TRUE(search);
    listener = std::thread(
        [this]
        {
          while (!quit)
          {
            pollfd p{silent.Fd(), POLLIN, 0};
            if (poll(&p, 1, 5) > 0)
            {
              uint8_t buffer[256];
              if (recv(silent.Fd(), buffer, sizeof buffer, 0) == 128)
              {
                std::lock_guard<std::mutex> lock(mutex);
                times.push_back(LanscoutClock::Now());
              }
            }
          }
        });
  }
  void TearDown() override
  {
    search.reset();
    quit = true;
    listener.join();
    LanscoutClock::SetFake(false);
  }

  Peer silent{"127.0.0.6"};
  std::unique_ptr<ProjectorSearch> search;
  std::thread listener;
  std::atomic<bool> quit{false};
  std::mutex mutex;
  std::vector<uint32_t> times;
};

TEST_F(SilentTargetTest, TenRequestsHalfASecondApartThenStatus255)
{
  // The gaps are measured where the requests arrive, so this one runs on the
  // real clock: the fake one moves on by a whole wait in a millisecond, and
  // a listener woken late on a loaded machine would stamp a later wait.
  LanscoutClock::SetFake(false);
  std::vector<ProjectorSearchTarget> targets = {Target("127.0.0.6", silent.Port())};
  ASSERT_EQ(search->Start(Job(LANSCOUT_KIND_SINGLE, targets, 500, 9)), 1);
  Collected c = WaitForEnds(1, 30);
  ASSERT_EQ(c.Ends, std::vector<int>{0});
  ASSERT_EQ(c.Results.size(), 1u);
  EXPECT_EQ(SearchReplies::Get32(c.Results[0].data(), 20), 255u);
  EXPECT_EQ(SearchReplies::Get32(c.Results[0].data(), 16), 3u);
  EXPECT_EQ(SearchReplies::Text(c.Results[0].data(), 32, 16), "127.0.0.6");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::lock_guard<std::mutex> lock(mutex);
  ASSERT_EQ(times.size(), 10u);
  for (std::size_t i = 1; i < times.size(); ++i)
  {
    // Arrival lags the send by a scheduling delay at most.
    EXPECT_GE(times[i] - times[i - 1], 450u);
    EXPECT_LE(times[i] - times[i - 1], 900u);
  }
}

TEST_F(SilentTargetTest, SecondStartWaitsHalfASecondAndLeavesTheFirstRunning)
{
  std::vector<ProjectorSearchTarget> targets = {Target("127.0.0.6", silent.Port())};
  ASSERT_EQ(search->Start(Job(LANSCOUT_KIND_SINGLE, targets, 500, 9)), 1);
  uint32_t before = LanscoutClock::Now();
  EXPECT_EQ(search->Start(Job(LANSCOUT_KIND_SINGLE, targets, 500, 9)), 0);
  EXPECT_GE(LanscoutClock::Now() - before, 500u);
  EXPECT_TRUE(search->Running());
  Collected c = WaitForEnds(1);
  EXPECT_EQ(c.Ends, std::vector<int>{0});
  EXPECT_EQ(c.Results.size(), 1u);
}

TEST_F(SilentTargetTest, OwnEchoIsNeverDelivered)
{
  // The searcher's own address as target: its request comes back to it.
  auto self = ProjectorSearch::Create(Settings("127.0.0.1", "255.0.0.0", 0));
  ASSERT_TRUE(self);
  std::vector<ProjectorSearchTarget> targets = {Target("127.0.0.1", self->LocalPort())};
  ASSERT_EQ(self->Start(Job(LANSCOUT_KIND_SINGLE, targets, 500, 2)), 1);
  Collected c = WaitForEnds(1);
  ASSERT_EQ(c.Results.size(), 1u);
  EXPECT_EQ(SearchReplies::Get32(c.Results[0].data(), 20), 255u);
}
} // namespace
