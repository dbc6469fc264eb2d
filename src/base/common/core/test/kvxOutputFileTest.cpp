#include "kvxOutputFile.h"
#include "kvxLog.h"
#include "kvxOutputWindowCleanup.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

using kvx::testing::ReadFile;
using kvx::testing::WriteFile;

namespace
{
bool Exists(std::string const &path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Points the log at `name` and closes it again at the end, as a run of the
// program would; the default name is restored afterwards.
class LogFile : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kvx::OutputFile::Destroy();
    m_Name = m_Dir.File("debug.output");
    kvx::OutputFile::SetFileName(m_Name.c_str());
  }
  void TearDown() override
  {
    kvx::OutputFile::Destroy();
    kvx::OutputFile::SetFileName("");
  }
  // One run: a message, then the end of the process closes the log.
  void Run(char const *text)
  {
    kvx::OutputWindowReportMessage(text);
    kvx::OutputFile::Destroy();
  }
  std::string Copy(int n) const { return m_Name + "_" + std::to_string(n); }

  kvx::testing::ScratchDir m_Dir;
  std::string m_Name;
};
} // namespace

TEST_F(LogFile, FirstLineIsDateAndTime)
{
  Run("Message:.\\kvxTest, 1: hello\n");
  std::string const text = ReadFile(m_Name);
  ASSERT_EQ(text.rfind("Date and Time: ", 0), 0u) << text;
  // asctime's own line feed, then " \r\n".
  std::string::size_type const end = text.find(" \r\n");
  ASSERT_NE(end, std::string::npos);
  std::string const stamp = text.substr(15, end - 15);
  ASSERT_EQ(stamp.size(), 25u) << stamp; // "Sat Dec 19 03:15:55 2026\n"
  EXPECT_EQ(stamp.back(), '\n');
  EXPECT_EQ(stamp[3], ' ');
  EXPECT_EQ(stamp[13], ':');
  EXPECT_EQ(text.substr(end + 3), "Message:.\\kvxTest, 1: hello\n");
}

TEST_F(LogFile, TwoRunsRotate)
{
  Run("first\n");
  Run("second\n");
  EXPECT_NE(ReadFile(m_Name).find("second\n"), std::string::npos);
  EXPECT_NE(ReadFile(Copy(0)).find("first\n"), std::string::npos);
  EXPECT_FALSE(Exists(Copy(1)));
}

TEST_F(LogFile, OldestCopyDroppedAfterEleven)
{
  for (int run = 0; run < 12; ++run)
  {
    Run(("run " + std::to_string(run) + "\n").c_str());
  }
  // The current log and ten copies: runs 11 (current) down to 1 (_9).
  EXPECT_NE(ReadFile(m_Name).find("run 11\n"), std::string::npos);
  for (int n = 0; n <= 9; ++n)
  {
    EXPECT_NE(ReadFile(Copy(n)).find("run " + std::to_string(10 - n) + "\n"), std::string::npos)
        << n;
  }
  EXPECT_FALSE(Exists(Copy(10)));
}

TEST_F(LogFile, RunWithoutMessageLeavesLogsAlone)
{
  WriteFile(m_Name, "earlier\n");
  WriteFile(Copy(0), "older\n");
  kvx::OutputFile::Destroy();
  EXPECT_EQ(ReadFile(m_Name), "earlier\n");
  EXPECT_EQ(ReadFile(Copy(0)), "older\n");
  EXPECT_FALSE(Exists(Copy(1)));
}

TEST_F(LogFile, DestroyThenMessageStartsNewFile)
{
  kvx::OutputWindowError("one\n");
  kvx::OutputWindowError("two\n");
  kvx::OutputFile::Destroy();
  kvx::OutputWindowError("three\n");
  std::string const current = ReadFile(m_Name);
  EXPECT_EQ(current.rfind("Date and Time: ", 0), 0u);
  EXPECT_EQ(current.find("one"), std::string::npos);
  EXPECT_NE(current.find("three\n"), std::string::npos);
  std::string const old = ReadFile(Copy(0));
  EXPECT_NE(old.find("one\ntwo\n"), std::string::npos);
}

TEST_F(LogFile, FiveFunctionsWriteIdenticalBytes)
{
  using Sink = void (*)(char const *const);
  Sink const sinks[] = {kvx::OutputWindowError,
                        kvx::OutputWindowWarning,
                        kvx::OutputWindowReportMessage,
                        kvx::OutputWindowConsoleMessage,
                        kvx::OutputWindowProgrammerMessage,
                        kvx::OutputFile::ReportMessage,
                        kvx::OutputFile::ConsoleMessage,
                        kvx::OutputFile::Error,
                        kvx::OutputFile::Warning,
                        kvx::OutputFile::ProgrammerMessage};
  char const text[] = "WARNING:.\\kvxX, 7: a\tb \r\n";
  std::string expected;
  for (Sink sink : sinks)
  {
    kvx::testing::LogCapture log;
    sink(text);
    // Each log is written as it happens, no buffering to wait for.
    if (expected.empty())
    {
      expected = log.Text();
      EXPECT_EQ(expected, text);
    }
    EXPECT_EQ(log.Text(), expected);
  }
}

TEST_F(LogFile, MissingFolderDropsMessagesQuietly)
{
  std::string const name = m_Dir.File("missing/debug.output");
  kvx::OutputFile::SetFileName(name.c_str());
  kvx::OutputWindowError("lost\n");
  EXPECT_FALSE(Exists(name));
}

TEST_F(LogFile, TooLongNameIsRefused)
{
  std::string const longName = m_Dir.File(std::string(300, 'x'));
  kvx::OutputFile::SetFileName(longName.c_str());
  EXPECT_EQ(std::string(kvx::OutputFile::GetFileName()), m_Name);
}

TEST_F(LogFile, ThreadsNeverInterleaveLines)
{
  constexpr int Threads = 4;
  constexpr int Lines = 200;
  std::vector<std::thread> workers;
  for (int t = 0; t < Threads; ++t)
  {
    workers.emplace_back(
        [t]
        {
          std::string const line = "Message:.\\kvxT, " + std::to_string(t) + ": " +
                                   std::string(100, static_cast<char>('a' + t)) + "\n";
          for (int i = 0; i < Lines; ++i)
          {
            kvx::OutputWindowReportMessage(line.c_str());
          }
        });
  }
  for (std::thread &w : workers)
  {
    w.join();
  }
  std::istringstream in(ReadFile(m_Name));
  std::string line;
  std::getline(in, line); // date and time
  std::getline(in, line); // " \r"
  int count = 0;
  while (std::getline(in, line))
  {
    ASSERT_EQ(line.size(), 119u) << line;
    char const c = line.back();
    EXPECT_EQ(line.substr(line.size() - 100), std::string(100, c));
    ++count;
  }
  EXPECT_EQ(count, Threads * Lines);
}

TEST_F(LogFile, PrintSelfShowsStream)
{
  kvx::OutputFile *f = kvx::OutputFile::New();
  std::ostringstream closed;
  f->PrintSelf(closed, kvx::Indent(0));
  EXPECT_NE(closed.str().find("tsteam =  NULL\n"), std::string::npos);
  kvx::OutputFile::GetInstance();
  std::ostringstream open;
  f->PrintSelf(open, kvx::Indent(0));
  EXPECT_NE(open.str().find("tsteam =  Not Null\n"), std::string::npos);
  f->Release(); // its destructor closes the log
  std::ostringstream after;
  kvx::OutputFile *g = kvx::OutputFile::New();
  g->PrintSelf(after, kvx::Indent(0));
  EXPECT_NE(after.str().find("NULL"), std::string::npos);
  g->Release();
}

TEST(OutputWindowCleanup, LastHolderClosesLog)
{
  kvx::testing::LogCapture log;
  unsigned int const before = kvx::OutputWindowCleanup::GetNumberOfHolders();
  EXPECT_GE(before, 1u); // the library's own
  {
    kvx::OutputWindowCleanup extra;
    EXPECT_EQ(kvx::OutputWindowCleanup::GetNumberOfHolders(), before + 1);
  }
  EXPECT_EQ(kvx::OutputWindowCleanup::GetNumberOfHolders(), before);
  kvx::OutputWindowError("still open\n");
  EXPECT_TRUE(log.Contains("still open"));
}
