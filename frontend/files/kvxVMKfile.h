// The front end's file plumbing shared by the settings and the stacking
// data: saving a file of a type (its free-space and attribute checks, then
// the type's writer, then the file replaced as a whole), the Open and Save
// As dialogs with their starting folder, extension and overwrite question,
// and splitting a path into folder and file name ("/" between folders).
//
// A file counts as read-only when its mode has no write bit at all (the
// mode, not the caller's access: root may write anything); a folder or a
// symbolic link at the path is refused the same way. The free space is the
// statvfs figure unless a test replaced the query.
//
//   kvx::frontend::SaveFileByType(iniPath, "ini",
//                                 [&](std::ostream &out) { return WriteSettings(out); });
#ifndef kvxVMKfile_h
#define kvxVMKfile_h

#include "kvxFileDialogs.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace kvx
{
namespace frontend
{
// The filter of both dialogs of the stacking data.
constexpr char const *StackFileFilter = "VRXS Files (*.vrxs)|*.vrxs|All Files (*.*)|*.*";

// The bytes free for the user on the file system of a path; negative when
// it cannot be told.
using FreeSpaceQuery = std::function<int64_t(std::string const &path)>;
// Replaces the query (null: statvfs again).
void SetFreeSpaceQuery(FreeSpaceQuery query);
int64_t FreeSpaceOf(std::string const &path);

// What a type needs free before a save ("ini": 2048 bytes); negative for a
// type that cannot be saved.
int64_t SaveTypeRequirement(std::string const &type);
// Saves the file through the type's writer; false, after the message of the
// step that failed, when it was not written. A file this save created is
// gone again after a failure; an existing file is unchanged by one.
bool SaveFileByType(std::string const &path, std::string const &type,
                    std::function<bool(std::ostream &)> const &writer);

// "Vyr Projector Toolchest/Tandemtrim/" below the user's application data,
// created when missing.
std::string DefaultFileFolder();
// The chosen path, or "" on Cancel.
std::string ShowOpenDialog(forms::FileDialog &dialog, std::string const &defaultName);
// The chosen path ending in "." and the extension, after the operator agreed
// to replace an existing file; "" on Cancel.
std::string ShowSaveDialog(forms::FileDialog &dialog, std::string const &defaultName,
                           std::string const &extension);
// The path with the extension (given in lower case, without the dot).
std::string EnsureExtension(std::string const &path, std::string const &extension);
// "" when no file of the path with the extension exists, else the question
// whether to replace it.
std::string CheckOverwrite(std::string const &path, std::string const &extension);
// The path up to and including its last "/", or "".
std::string DirectoryPart(std::string const &path);
// The text after the last "/" (the whole path without one).
std::string FileNamePart(std::string const &path);
} // namespace frontend
} // namespace kvx

#endif
