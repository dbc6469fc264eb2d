// Stands in for the fixed Windows folders and the module-path calls.
//  - TemporaryRoot(): the private temporary root that replaces "c:\temp\":
//    $KVX_TEMP_DIR (a relative one taken from the working folder), else
//    $XDG_RUNTIME_DIR/kvx, else /tmp/kvx-<uid>; created mode 0700 and refused
//    when it is a symbolic link or another user's.
//  - ModuleFolder(name): the folder of a loaded shared library whose file
//    name starts with `name` (lib prefix optional), else the executable's
//    folder from /proc/self/exe.
// All folder names end in '/'. Tests drive it through KVX_TEMP_DIR; a "%p" in
// it is replaced by the process id (one root per test process).
#ifndef kvxPaths_h
#define kvxPaths_h

#include <string>

namespace kvx
{
namespace platform
{
// The temporary root, ending in '/'. When it cannot be used safely the name is
// still returned and `problem` (when given) receives the reason; callers must
// then not write there.
std::string TemporaryRoot(std::string *problem = nullptr);

// Creates the temporary root when missing and checks that it is ours.
// Returns true when it can be used.
bool EnsureTemporaryRoot(std::string *problem = nullptr);

// The folder of the running executable, ending in '/'.
std::string ExecutableFolder();

// The folder of the loaded module called `name` ("kvxCommon", "libkvxCommon.so",
// "KVXWrapper.dll" all match the same library); the executable's folder when
// `name` is null or no loaded module has it.
std::string ModuleFolder(char const *name);

// True when `path` names an existing directory.
bool DirectoryExists(std::string const &path);

// Creates one directory level (a missing parent is not created). True when the
// directory exists afterwards.
bool MakeDirectory(std::string const &path);
} // namespace platform
} // namespace kvx

#endif
