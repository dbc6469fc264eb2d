// Helpers for the project's tests: a scratch folder per test, a capture of
// the process log, settings for the configuration store and a temporary
// directory of the test's own.
//
//   kvx::testing::ScratchDir dir;            // removed at scope end
//   kvx::testing::ScopedTempDirectory temp;  // the store's temporary directory
//   kvx::testing::LogCapture log;            // log goes to a fresh file
//   ...; EXPECT_EQ(log.CountContaining("ERROR:"), 1);
#ifndef kvxTestSupport_h
#define kvxTestSupport_h

#include <string>
#include <vector>

namespace kvx
{
namespace testing
{
// A fresh, empty folder under the system temp folder; removed on destruction.
class ScratchDir
{
public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(ScratchDir const &) = delete;
  ScratchDir &operator=(ScratchDir const &) = delete;

  // The folder, ending in '/'.
  std::string const &Path() const { return m_Path; }
  std::string File(std::string const &name) const { return m_Path + name; }

private:
  std::string m_Path;
};

// Points the log at a fresh file for its lifetime (the earlier log is closed
// first) and reads back what was written.
class LogCapture
{
public:
  LogCapture();
  ~LogCapture();
  LogCapture(LogCapture const &) = delete;
  LogCapture &operator=(LogCapture const &) = delete;

  // Every line written since the capture began, time stamp excluded.
  std::vector<std::string> Lines() const;
  std::string Text() const;
  int CountContaining(std::string const &piece) const;
  bool Contains(std::string const &piece) const { return CountContaining(piece) > 0; }
  // Forget what was written so far.
  void Clear();

private:
  ScratchDir m_Dir;
  std::string m_File;
  std::string::size_type m_Offset = 0;
};

// Fills the configuration store with `lines` (settings file text such as
// "EnableEdgeBlend = 0\n") for its lifetime; the store is emptied again at the
// end. The well-known directories are not changed.
//
//   kvx::testing::ScopedSettings settings("MaxNumSpotsInSpotPatternX = 12\n");
class ScopedSettings
{
public:
  explicit ScopedSettings(std::string const &lines);
  ~ScopedSettings();
  ScopedSettings(ScopedSettings const &) = delete;
  ScopedSettings &operator=(ScopedSettings const &) = delete;

  // The settings file the store read.
  std::string const &FileName() const { return m_File; }

private:
  ScratchDir m_Dir;
  std::string m_File;
};

// Makes a fresh directory the store's temporary (and output) directory for
// its lifetime, as DirectoryInitializer::GetNewTempDirectory does; at the end
// the directory is removed and the store answers its earlier temporary
// directory again, so later tests of the same process still find theirs.
class ScopedTempDirectory
{
public:
  ScopedTempDirectory();
  ~ScopedTempDirectory();
  ScopedTempDirectory(ScopedTempDirectory const &) = delete;
  ScopedTempDirectory &operator=(ScopedTempDirectory const &) = delete;

  // The directory, ending in '/'.
  std::string const &Path() const { return m_Path; }
  std::string File(std::string const &name) const { return m_Path + name; }

private:
  std::string m_Previous;
  std::string m_Path;
};

// Reads a whole file as bytes ("" when missing).
std::string ReadFile(std::string const &path);
// Writes bytes to a file, replacing it.
void WriteFile(std::string const &path, std::string const &bytes);
} // namespace testing
} // namespace kvx

#endif
