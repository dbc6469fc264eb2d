#include "kvxTestSupport.h"

#include "kvxClassInitializer.h"
#include "kvxOutputFile.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace kvx
{
namespace testing
{
namespace
{
std::atomic<int> ScratchCounter{0};

// Only the store itself sets its temporary directory; this reaches the name
// so that a test can give the earlier one back.
struct TempDirectoryName : ClassInitializer
{
  static void Set(ClassInitializer &store, std::string const &name)
  {
    char(&field)[NameSize] = store.*(&TempDirectoryName::m_TempDirectory);
    std::snprintf(field, sizeof(field), "%s", name.c_str());
  }
};
} // namespace

ScopedTempDirectory::ScopedTempDirectory()
    : m_Previous(DirectoryInitializer::GetTempDirectoryName())
{
  DirectoryInitializer::GetNewTempDirectory();
  m_Path = DirectoryInitializer::GetTempDirectoryName();
}

ScopedTempDirectory::~ScopedTempDirectory()
{
  std::error_code ec;
  if (!m_Path.empty() && m_Path != m_Previous)
  {
    std::filesystem::remove_all(m_Path, ec);
  }
  if (ClassInitializer *store = ClassInitializer::GetInstance())
  {
    TempDirectoryName::Set(*store, m_Previous);
  }
}

ScratchDir::ScratchDir()
{
  std::filesystem::path const p =
      std::filesystem::temp_directory_path() /
      ("kvxtest-" + std::to_string(getpid()) + "-" + std::to_string(ScratchCounter++));
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  m_Path = p.string() + "/";
}

ScratchDir::~ScratchDir()
{
  std::error_code ec;
  std::filesystem::remove_all(m_Path, ec);
}

std::string ReadFile(std::string const &path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(std::string const &path, std::string const &bytes)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

LogCapture::LogCapture() : m_File(m_Dir.File("debug.output"))
{
  // Name first, then close: a line another thread writes in between must
  // not reopen the old file and keep it for the rest of the capture.
  OutputFile::SetFileName(m_File.c_str());
  OutputFile::Destroy();
  OutputFile::GetInstance();
  m_Offset = ReadFile(m_File).size();
}

LogCapture::~LogCapture()
{
  OutputFile::SetFileName("");
  OutputFile::Destroy();
}

std::string LogCapture::Text() const
{
  std::string const all = ReadFile(m_File);
  return m_Offset < all.size() ? all.substr(m_Offset) : std::string();
}

std::vector<std::string> LogCapture::Lines() const
{
  std::vector<std::string> lines;
  std::istringstream in(Text());
  std::string line;
  while (std::getline(in, line))
  {
    lines.push_back(line);
  }
  return lines;
}

int LogCapture::CountContaining(std::string const &piece) const
{
  int n = 0;
  for (std::string const &line : Lines())
  {
    n += line.find(piece) != std::string::npos ? 1 : 0;
  }
  return n;
}

ScopedSettings::ScopedSettings(std::string const &lines) : m_File(m_Dir.File("Initialization"))
{
  WriteFile(m_File, lines);
  ClassInitializer::ReInitialize(m_File.c_str());
  ClassInitializer::GetReportGets();
}

ScopedSettings::~ScopedSettings()
{
  ClassInitializer::ReInitialize("");
  ClassInitializer::GetReportGets();
}

void LogCapture::Clear()
{
  m_Offset = ReadFile(m_File).size();
}
} // namespace testing
} // namespace kvx
