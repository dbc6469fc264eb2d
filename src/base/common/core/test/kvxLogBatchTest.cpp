#include "kvxLogBatch.h"

#include "kvxLog.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

// Lines of a batch reach the log when the outermost batch ends, in the
// order written, whatever the entry point; lines of other threads do not
// wait for it.
TEST(LogBatch, LinesArriveTogetherWhenTheOutermostBatchEnds)
{
  kvx::testing::LogCapture log;
  kvx::OutputWindowReportMessage("before\n");
  {
    kvx::LogBatch outer;
    kvx::OutputWindowReportMessage("one\n");
    {
      kvx::LogBatch inner;
      kvx::OutputWindowError("two\n");
    }
    EXPECT_EQ(log.Text(), "before\n");
    std::thread([] { kvx::OutputWindowWarning("other thread\n"); }).join();
    EXPECT_EQ(log.Text(), "before\nother thread\n");
    kvx::OutputWindowReportMessage("three\n");
  }
  EXPECT_EQ(log.Text(), "before\nother thread\none\ntwo\nthree\n");
  kvx::OutputWindowReportMessage("after\n");
  EXPECT_EQ(log.Text(), "before\nother thread\none\ntwo\nthree\nafter\n");
}

TEST(LogBatch, ALongBatchWritesAsItGoes)
{
  kvx::testing::LogCapture log;
  std::string const line(1000, 'x');
  kvx::LogBatch batch;
  for (int i = 0; i < 2000; ++i)
  {
    kvx::OutputWindowReportMessage((line + "\n").c_str());
  }
  // More than a megabyte gathered: some of it is out already, whole lines.
  std::string const text = log.Text();
  EXPECT_GT(text.size(), 0u);
  EXPECT_EQ(text.size() % (line.size() + 1), 0u);
}
