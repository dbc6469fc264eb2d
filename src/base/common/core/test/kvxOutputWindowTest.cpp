#include "kvxOutputWindow.h"
#include "kvxWin32OutputWindow.h"

#include <gtest/gtest.h>
#include <sstream>

TEST(OutputWindow, ErrorsToStderrMessagesToStdout)
{
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  kvx::OutputWindow::Error("e1");
  kvx::OutputWindow::Warning("w1\n");
  kvx::OutputWindow::ConsoleMessage("c1");
  kvx::OutputWindow::ProgrammerMessage("p1");
  kvx::OutputWindow::ReportMessage("r1\n");
  kvx::OutputWindow::Error(nullptr);
  std::string const out = ::testing::internal::GetCapturedStdout();
  std::string const err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "e1w1\n");
  EXPECT_EQ(out, "c1p1r1\n");
}

TEST(OutputWindow, OneInstance)
{
  kvx::OutputWindow *a = kvx::OutputWindow::GetInstance();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(kvx::OutputWindow::New(), a);
  std::ostringstream os;
  a->PrintSelf(os, kvx::Indent(0));
  EXPECT_EQ(os.str(), "Reference Count: 1\nInstance =  Not Null\n");
  a->Release();
  // The destructor forgets the instance; the next use makes a new one.
  kvx::OutputWindow *b = kvx::OutputWindow::GetInstance();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetReferenceCount(), 1);
  b->Release();
}

TEST(Win32OutputWindow, TextIsCutAtLineFeeds)
{
  kvx::Win32OutputWindow::Destroy();
  kvx::Win32OutputWindow::ReportMessage("a\nb");
  EXPECT_EQ(kvx::Win32OutputWindow::GetWindowText(), "a\r\nb");
  EXPECT_EQ(kvx::Win32OutputWindow::GetNumberOfAdditions(), 3);

  kvx::Win32OutputWindow::Error("\n\nend\n");
  kvx::Win32OutputWindow::Warning(nullptr);
  kvx::Win32OutputWindow::Warning("");
  EXPECT_EQ(kvx::Win32OutputWindow::GetWindowText(), "a\r\nb\r\n\r\nend\r\n");
  // Empty pieces add nothing: "\r\n", "\r\n", "end", "\r\n".
  EXPECT_EQ(kvx::Win32OutputWindow::GetNumberOfAdditions(), 7);
  kvx::Win32OutputWindow::Destroy();
}

TEST(Win32OutputWindow, NewOnlyWithoutWindow)
{
  kvx::Win32OutputWindow::Destroy();
  kvx::Win32OutputWindow *w = kvx::Win32OutputWindow::New();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(kvx::Win32OutputWindow::HasWindow());
  EXPECT_EQ(kvx::Win32OutputWindow::GetInstance(), nullptr);
  std::ostringstream os;
  w->PrintSelf(os, kvx::Indent(0));
  EXPECT_NE(os.str().find("Instance = "), std::string::npos);
  // Its destructor closes the window.
  w->Release();
  EXPECT_FALSE(kvx::Win32OutputWindow::HasWindow());
}
