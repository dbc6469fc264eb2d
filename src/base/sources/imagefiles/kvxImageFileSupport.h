// File helpers that the image readers and writers of this library share:
// a file written under a temporary name beside its target and renamed into
// place, so a reader never sees half a picture.
#ifndef kvxImageFileSupport_h
#define kvxImageFileSupport_h

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace kvx
{
namespace imageio
{
class ReplacingFile
{
public:
  ReplacingFile() = default;
  ~ReplacingFile(); // drops the temporary file unless Commit succeeded
  ReplacingFile(ReplacingFile const &) = delete;
  ReplacingFile &operator=(ReplacingFile const &) = delete;

  // Creates the temporary file beside `path`; false with errno set.
  bool Open(std::string const &path);
  // The open stream (for codecs that write through FILE*).
  FILE *Stream() const { return m_File; }
  // For codecs that open the file by name: closes the stream and keeps the
  // temporary file for them to write.
  int CloseStream();
  std::string const &TempPath() const { return m_TempPath; }
  bool Write(void const *data, size_t size);
  // Flushes, closes and renames into place; 0 or an errno value.
  int Commit();

private:
  FILE *m_File = nullptr;
  std::string m_Path;
  std::string m_TempPath;
  int m_Error = 0;
  bool m_Pending = false;
};

// True when the path names an existing file (or directory).
bool FileExists(char const *path);

// Reads the whole file; false when it cannot be read.
bool ReadWholeFile(char const *path, std::string &bytes);

// The largest picture the readers decode, in pixels: the setting
// "MaximumPicturePixels" (default 250 million).
int64_t MaximumPicturePixels();
} // namespace imageio
} // namespace kvx

#endif
