// The one way writers that replace a file make their temporary file: beside
// the target (same folder, so the final rename stays on one file system),
// named from the target, the process id and a counter, and created
// exclusively, so two writers of one file (threads or processes) never share
// a temporary file.
//
//   std::string temporary;
//   int fd = kvx::CreateTemporaryFileBeside(target, temporary);   // -1: errno
//   ... write through fd, close, std::rename(temporary.c_str(), target.c_str()) ...
#ifndef kvxTemporaryFile_h
#define kvxTemporaryFile_h

#include <string>

namespace kvx
{
// Creates a new empty file beside `target` (mode 0666 before the umask) and
// returns a descriptor open for writing (close-on-exec), or -1 with errno
// set; `temporary` receives its name.
int CreateTemporaryFileBeside(std::string const &target, std::string &temporary);

// The same for writers that open the file by name: the descriptor is closed
// at once. False with errno set when no file could be made.
bool MakeTemporaryFileBeside(std::string const &target, std::string &temporary);
} // namespace kvx

#endif
