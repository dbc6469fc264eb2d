#include "kvxImageFileSupport.h"

#include "kvxClassInitializer.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace kvx
{
namespace imageio
{
ReplacingFile::~ReplacingFile()
{
  if (m_File)
  {
    std::fclose(m_File);
  }
  if (m_Pending)
  {
    ::unlink(m_TempPath.c_str());
  }
}

int ReplacingFile::CloseStream()
{
  if (m_File)
  {
    if (std::fclose(m_File) != 0 && !m_Error)
    {
      m_Error = errno ? errno : EIO;
    }
    m_File = nullptr;
  }
  return m_Error;
}

bool ReplacingFile::Open(std::string const &path)
{
  static std::atomic<unsigned> counter{0};
  m_Path = path;
  for (int attempt = 0; attempt < 100; ++attempt)
  {
    m_TempPath = path + ".part" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    int const fd = ::open(m_TempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0)
    {
      m_Pending = true;
      m_File = ::fdopen(fd, "wb");
      if (!m_File)
      {
        int const saved = errno;
        ::close(fd);
        ::unlink(m_TempPath.c_str());
        m_Pending = false;
        errno = saved;
        return false;
      }
      return true;
    }
    if (errno != EEXIST)
    {
      return false;
    }
  }
  return false;
}

bool ReplacingFile::Write(void const *data, size_t size)
{
  if (!m_File || m_Error)
  {
    return false;
  }
  if (size && std::fwrite(data, 1, size, m_File) != size)
  {
    m_Error = errno ? errno : EIO;
    return false;
  }
  return true;
}

int ReplacingFile::Commit()
{
  if (!m_Pending)
  {
    return EBADF;
  }
  int error = CloseStream();
  if (!error && ::rename(m_TempPath.c_str(), m_Path.c_str()) != 0)
  {
    error = errno ? errno : EIO;
  }
  if (error)
  {
    ::unlink(m_TempPath.c_str());
  }
  m_Pending = false;
  return error;
}

bool FileExists(char const *path)
{
  return path && ::access(path, F_OK) == 0;
}

bool ReadWholeFile(char const *path, std::string &bytes)
{
  FILE *f = std::fopen(path, "rb");
  if (!f)
  {
    return false;
  }
  bytes.clear();
  char buffer[1 << 16];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
  {
    bytes.append(buffer, n);
  }
  bool const ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}
int64_t MaximumPicturePixels()
{
  int const fallback = 250000000;
  int limit = fallback;
  ClassInitializer::Get("MaximumPicturePixels", limit, fallback, 1,
                        std::numeric_limits<int>::max());
  return limit;
}
} // namespace imageio
} // namespace kvx
