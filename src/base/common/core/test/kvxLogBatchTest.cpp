#include "kvxLogBatch.h"

#include "kvxLog.h"
#include "kvxOutputFile.h"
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
      kvx::OutputWindowProgrammerMessage("two\n");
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

// An error or warning does not wait for the batch: it goes out at once,
// after the lines gathered before it, and the batch goes on gathering.
TEST(LogBatch, ErrorsAndWarningsWriteWhatWasGatheredAtOnce)
{
  struct
  {
    char const *what;
    void (*write)(char const *);
  } const urgent[] = {{"error", kvx::OutputWindowError},
                      {"warning", kvx::OutputWindowWarning},
                      {"file error", [](char const *t) { kvx::OutputFile::Error(t); }},
                      {"file warning", [](char const *t) { kvx::OutputFile::Warning(t); }}};
  for (auto const &u : urgent)
  {
    SCOPED_TRACE(u.what);
    kvx::testing::LogCapture log;
    {
      kvx::LogBatch outer;
      kvx::OutputWindowReportMessage("one\n");
      {
        kvx::LogBatch inner;
        u.write("failed\n");
        EXPECT_EQ(log.Text(), "one\nfailed\n");
        kvx::OutputWindowReportMessage("two\n");
      }
      EXPECT_EQ(log.Text(), "one\nfailed\n");
    }
    EXPECT_EQ(log.Text(), "one\nfailed\ntwo\n");
  }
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
