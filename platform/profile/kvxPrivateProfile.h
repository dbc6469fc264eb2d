// Stands in for the Windows private-profile functions: ini files read and
// written with the semantics their callers rely on.
//  - Section and key names compare without regard to case; blanks around
//    names and values are dropped, and one pair of double quotes around a
//    value too. The first section and the first key of a name count.
//  - A string read is cut to `size` - 1 characters (the buffer holds the
//    terminating NUL), and at a NUL of the file.
//  - A section read gives its "key=value" lines in file order (lines that
//    are comments, ";", or empty are left out), cut where the buffer of
//    `size` characters (each line with its NUL, one more NUL at the end)
//    is full.
//  - A write changes only the key's line (or adds it at the end of its
//    section, or adds the section at the end of the file) and keeps every
//    other line and comment; the file is written to a temporary name beside
//    it and renamed into place.
//  - Lines end in CR LF or LF when read; a file the write creates, and lines
//    it adds, end in CR LF.
//
//   std::string name = kvx::platform::PrivateProfile::GetString("Camera", "Camera1", "", 256,
//   path);
#ifndef kvxPrivateProfile_h
#define kvxPrivateProfile_h

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvx
{
namespace platform
{
class PrivateProfile
{
public:
  // The key's value, else the default; both cut to size - 1 characters
  // (size 0 gives "").
  static std::string GetString(std::string const &section, std::string const &key,
                               std::string const &defaultText, size_t size,
                               std::string const &path);
  // Whether the file holds the key in the section.
  static bool HasKey(std::string const &section, std::string const &key, std::string const &path);
  // The key's value as an integer: an optional sign and the decimal digits
  // at its start ("12ab" is 12, "ab" is 0); the default when the key is
  // missing. The value wraps to 32 bits as the original call's did.
  static int32_t GetInt(std::string const &section, std::string const &key, int32_t defaultValue,
                        std::string const &path);
  // The section's "key=value" lines; empty when the file or section is
  // missing.
  static std::vector<std::string> GetSection(std::string const &section, size_t size,
                                             std::string const &path);
  // Sets the key (creating the file, section or key as needed); false when
  // the file cannot be written, the old file then unchanged.
  static bool WriteString(std::string const &section, std::string const &key,
                          std::string const &value, std::string const &path);
  // Removes the key's line; a missing key is no failure.
  static bool DeleteKey(std::string const &section, std::string const &key,
                        std::string const &path);
  // Writes the content to a temporary file beside the path and renames it
  // over the path, keeping the old file's mode; false, and the old file
  // untouched, when any step fails or the path is no regular file.
  static bool ReplaceFile(std::string const &path, std::string const &content);
};
} // namespace platform
} // namespace kvx

#endif
