#include "kvxLanscout.h"
#include "kvxSearchTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char **environ;

namespace
{
using namespace kvx::lanscout::test;

// kvx-projsim on the search's own port 5320, searched through the C
// interface. It takes the port itself, so it runs alone (its own CTest entry
// sets KVX_SEARCH_PORT_TEST and RUN_SERIAL); elsewhere it is skipped.
TEST(LanscoutPort5320, ProjsimAnswersTheSearch)
{
  if (std::getenv("KVX_SEARCH_PORT_TEST") == nullptr)
    GTEST_SKIP() << "runs as Lanscout3.Port5320";
  char const *argv[] = {
      KVX_PROJSIM_PROGRAM_PATH, "--projectors", "3", "--address", "127.0.0.2", nullptr};
  pid_t simulator = 0;
  ASSERT_EQ(posix_spawn(&simulator, argv[0], nullptr, nullptr, const_cast<char **>(argv), environ),
            0);
  ResetCollector();
  LanscoutSettings settings = Settings();
  LanscoutHandle search = LanscoutCreate(&settings);
  ASSERT_NE(search, nullptr);
  std::vector<ProjectorSearchTarget> targets = {Target("127.0.0.2", 5320, "127.0.0.4")};
  std::set<std::string> found;
  // The simulator needs a moment to bind; each try waits 200 ms for replies.
  for (int attempt = 0; attempt < 25 && found.size() < 3; ++attempt)
  {
    ResetCollector();
    ProjectorSearchJob job = Job(LANSCOUT_KIND_RANGE, targets, 200, 0);
    ASSERT_EQ(LanscoutStart(search, &job), 1);
    Collected c = WaitForEnds(1);
    for (auto const &r : c.Results)
      found.insert(kvx::lanscout::SearchReplies::Text(r.data(), 32, 16));
  }
  EXPECT_EQ(found, (std::set<std::string>{"127.0.0.2", "127.0.0.3", "127.0.0.4"}));
  EXPECT_EQ(LanscoutDestroy(search), 1);
  kill(simulator, SIGTERM);
  int status = 0;
  waitpid(simulator, &status, 0);
}
} // namespace
