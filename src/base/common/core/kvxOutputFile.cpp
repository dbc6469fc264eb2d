#include "kvxOutputFile.h"

#include "kvxLog.h"
#include "kvxLogBatch.h"
#include "kvxOutputWindowCleanup.h"
#include "kvxPaths.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

namespace kvx
{
namespace
{
// One lock guards the stream, the rotation and each message.
std::mutex &LogMutex()
{
  static std::mutex m;
  return m;
}

// Both live for the whole process; they are never destroyed so that late
// messages from static destructors still find them.
std::string &FileName()
{
  static std::string *name = new std::string;
  return *name;
}
FILE *Stream = nullptr;
bool Refused = false;
// Set when the last cleanup holder closed the log at unload: a message written
// later (from another library's static destructor) is appended to the run's
// log instead of rotating it away.
bool ClosedAtUnload = false;
// The file this process last opened, for that append.
bool OpenedThisRun = false;

std::string CurrentFileName()
{
  if (!FileName().empty())
  {
    return FileName();
  }
  return platform::TemporaryRoot() + "debug.output";
}

void WriteLocked(char const *text)
{
  if (Stream && text)
  {
    std::fputs(text, Stream);
    std::fflush(Stream);
  }
}

void OpenLocked()
{
  if (Stream)
  {
    return;
  }
  if (FileName().empty())
  {
    std::string problem;
    if (!platform::EnsureTemporaryRoot(&problem))
    {
      // Never write the log into a folder another user controls.
      if (!Refused)
      {
        // C stdio: this can run while libraries load, before the C++ streams
        // are set up.
        std::fprintf(stderr, "ERROR: log not written: %s\n", problem.c_str());
        Refused = true;
      }
      return;
    }
  }
  std::string const name = CurrentFileName();
  if (ClosedAtUnload && OpenedThisRun)
  {
    Stream = std::fopen(name.c_str(), "a");
    return;
  }
  std::remove((name + "_9").c_str());
  for (int n = 8; n >= 0; --n)
  {
    std::rename((name + "_" + std::to_string(n)).c_str(),
                (name + "_" + std::to_string(n + 1)).c_str());
  }
  std::rename(name.c_str(), (name + "_0").c_str());
  // A missing folder leaves the log closed: messages are dropped silently.
  Stream = std::fopen(name.c_str(), "w");
  if (Stream)
  {
    OpenedThisRun = true;
    std::time_t const now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    char stamp[64];
    asctime_r(&local, stamp);
    std::string const line = std::string("Date and Time: ") + stamp + " \r\n";
    WriteLocked(line.c_str());
  }
}

void CloseLocked()
{
  if (Stream)
  {
    std::fclose(Stream);
    Stream = nullptr;
  }
}

void Message(char const *text)
{
  if (LogBatch::Gather(text))
  {
    return; // written when the thread's batch ends
  }
  std::lock_guard<std::mutex> lock(LogMutex());
  OpenLocked();
  WriteLocked(text);
}

// Errors and warnings go out at once with the lines gathered before them:
// a step that fails and then takes the process down leaves its story in
// the log.
void Urgent(char const *text)
{
  if (LogBatch::Gather(text))
  {
    LogBatch::Flush();
    return;
  }
  Message(text);
}

std::atomic<unsigned int> CleanupHolders{0};

// The library's own holder: the log stays open from load to unload.
OutputWindowCleanup LibraryCleanup;
} // namespace

void OutputFile::ReportMessage(char const *const text)
{
  Message(text);
}
void OutputFile::ConsoleMessage(char const *const text)
{
  Message(text);
}
void OutputFile::Error(char const *const text)
{
  Urgent(text);
}
void OutputFile::Warning(char const *const text)
{
  Urgent(text);
}
void OutputFile::ProgrammerMessage(char const *const text)
{
  Message(text);
}

OutputFile *OutputFile::GetInstance()
{
  std::lock_guard<std::mutex> lock(LogMutex());
  OpenLocked();
  return nullptr;
}

void OutputFile::TimeStamp()
{
  std::time_t const now = std::time(nullptr);
  std::tm local;
  localtime_r(&now, &local);
  char stamp[64];
  asctime_r(&local, stamp);
  std::string const line = std::string("Date and Time: ") + stamp + " \r\n";
  Message(line.c_str());
}

void OutputFile::SetFileName(char const *name)
{
  std::lock_guard<std::mutex> lock(LogMutex());
  std::string const n = name ? name : "";
  if (n.size() > MaxFileNameLength)
  {
    // A cut path would put the log somewhere nobody asked for.
    std::fprintf(stderr, "ERROR: log file name longer than %zu characters refused: %s\n",
                 MaxFileNameLength, n.c_str());
    return;
  }
  FileName() = n;
}

char const *OutputFile::GetFileName()
{
  static thread_local std::string current;
  std::lock_guard<std::mutex> lock(LogMutex());
  current = CurrentFileName();
  return current.c_str();
}

void OutputFile::Destroy()
{
  std::lock_guard<std::mutex> lock(LogMutex());
  CloseLocked();
  Refused = false;
  ClosedAtUnload = false;
  OpenedThisRun = false;
}

OutputFile::~OutputFile()
{
  Destroy();
}

void OutputFile::PrintSelf(std::ostream &os, Indent indent) const
{
  Object::PrintSelf(os, indent);
  os << indent << "tsteam = " << (Stream ? " Not Null" : " NULL") << "\n";
}

OutputWindowCleanup::OutputWindowCleanup()
{
  ++CleanupHolders;
}

OutputWindowCleanup::~OutputWindowCleanup()
{
  if (--CleanupHolders == 0)
  {
    std::lock_guard<std::mutex> lock(LogMutex());
    CloseLocked();
    ClosedAtUnload = true;
  }
}

unsigned int OutputWindowCleanup::GetNumberOfHolders()
{
  return CleanupHolders;
}

void OutputWindowError(char const *const text)
{
  Urgent(text);
}
void OutputWindowWarning(char const *const text)
{
  Urgent(text);
}
void OutputWindowReportMessage(char const *const text)
{
  Message(text);
}
void OutputWindowConsoleMessage(char const *const text)
{
  Message(text);
}
void OutputWindowProgrammerMessage(char const *const text)
{
  Message(text);
}

std::string SourceTag(char const *file)
{
  std::string name = file ? file : "";
  std::string::size_type const slash = name.find_last_of("/\\");
  if (slash != std::string::npos)
  {
    name = name.substr(slash + 1);
  }
  std::string::size_type const dot = name.rfind('.');
  if (dot != std::string::npos)
  {
    name = name.substr(0, dot);
  }
  return ".\\" + name;
}
} // namespace kvx
