// The version text of a file: the project's own libraries and programs
// (ELF files in this library's folder) carry the project's version; any
// other file has none (-2).
//
//   char text[kvx::helmlink::FileVersionSize];
//   if (kvx::helmlink::FileVersion("/opt/kvx/bin/libPicmill.so", text) == 0) ...
#ifndef kvxFileVersion_h
#define kvxFileVersion_h

namespace kvx
{
namespace helmlink
{
constexpr int FileVersionSize = 64;

// 0 with the text in `buffer` (FileVersionSize bytes); -1 for a null
// argument; -2 when the file has no version text.
int FileVersion(char const *path, char *buffer);
} // namespace helmlink
} // namespace kvx

#endif
