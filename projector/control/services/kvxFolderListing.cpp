#include "kvxFolderListing.h"

#include "kvxHelmlinkResultCodes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <new>
#include <sys/stat.h>

namespace kvx
{
namespace helmlink
{
namespace
{
constexpr int Grow = 256;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t WindowsEpochOffset = 11644473600LL;

void Put32(std::uint8_t *at, std::uint32_t value)
{
  for (int i = 0; i < 4; ++i)
  {
    at[i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}
} // namespace

void FolderListing::Fill(std::uint8_t *record, bool file, std::string const &name,
                         std::uint64_t size, std::int64_t seconds, long nanoseconds)
{
  record[0] = file ? 1 : 0;
  std::size_t length = std::min<std::size_t>(name.size(), 259);
  std::memcpy(record + 1, name.data(), length);
  record[1 + length] = 0;
  Put32(record + 264, static_cast<std::uint32_t>(size));
  Put32(record + 268, static_cast<std::uint32_t>(size >> 32));
  std::time_t when = static_cast<std::time_t>(seconds);
  std::tm local{};
  ::localtime_r(&when, &local);
  char text[64] = {};
  std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", local.tm_year % 100,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  text[19] = 0;
  std::memcpy(record + 272, text, 20);
  std::uint64_t fileTime = static_cast<std::uint64_t>(seconds + WindowsEpochOffset) * 10000000ULL +
                           static_cast<std::uint64_t>(nanoseconds / 100);
  Put32(record + 292, static_cast<std::uint32_t>(fileTime));
  Put32(record + 296, static_cast<std::uint32_t>(fileTime >> 32));
}

int FolderListing::Search(char const *folder)
{
  if (!folder)
  {
    return code::BadArgument;
  }
  m_Records.clear();
  m_Records.shrink_to_fit();
  m_Count = 0;
  m_Ready = false;
  std::string path(folder, strnlen(folder, MaxFolder));
  // The pattern is the folder and "*.*", which matches every name.
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
  {
    path.pop_back();
  }
  try
  {
    m_Records.resize(static_cast<std::size_t>(Grow) * RecordSize, 0);
  }
  catch (std::bad_alloc const &)
  {
    return code::NoMemory;
  }
  DIR *dir = path.empty() ? nullptr : ::opendir(path.c_str());
  if (!dir)
  {
    return code::ServiceFailed;
  }
  while (dirent *entry = ::readdir(dir))
  {
    std::string name = entry->d_name;
    if (name.empty() || name[0] == '.')
    {
      continue;
    }
    struct stat st;
    if (::stat((path + "/" + name).c_str(), &st) != 0 ||
        (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)))
    {
      continue;
    }
    if (static_cast<std::size_t>(m_Count + 1) * RecordSize > m_Records.size())
    {
      try
      {
        m_Records.resize(m_Records.size() + static_cast<std::size_t>(Grow) * RecordSize, 0);
      }
      catch (std::bad_alloc const &)
      {
        ::closedir(dir);
        m_Records.clear();
        m_Count = 0;
        return code::NoMemory;
      }
    }
    Fill(m_Records.data() + static_cast<std::size_t>(m_Count) * RecordSize, S_ISREG(st.st_mode),
         name, static_cast<std::uint64_t>(S_ISREG(st.st_mode) ? st.st_size : 0), st.st_mtim.tv_sec,
         st.st_mtim.tv_nsec);
    ++m_Count;
  }
  ::closedir(dir);
  if (m_Count == 0)
  {
    return code::ServiceFailed;
  }
  m_Ready = true;
  return m_Count;
}

int FolderListing::Take(std::uint8_t *buffer)
{
  if (!buffer)
  {
    return code::BadArgument;
  }
  if (!m_Ready)
  {
    return code::ServiceFailed;
  }
  std::memcpy(buffer, m_Records.data(), static_cast<std::size_t>(m_Count) * RecordSize);
  m_Ready = false;
  return 0;
}
} // namespace helmlink
} // namespace kvx
