#include "kvxVMKfile.h"

#include "kvxFormServices.h"
#include "kvxStandLib.h"
#include "kvxStringLibrary.h"
#include "kvxVMKcheck.h"
#include "kvxVMKmsg.h"

#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace kvx
{
namespace frontend
{
namespace
{
FreeSpaceQuery g_FreeSpace;

std::string Lower(std::string text)
{
  for (char &c : text)
  {
    if (c >= 'A' && c <= 'Z')
    {
      c = char(c - 'A' + 'a');
    }
  }
  return text;
}

int64_t StatvfsFreeSpace(std::string const &path)
{
  std::string folder = DirectoryPart(path);
  struct statvfs fs;
  if (::statvfs(folder.empty() ? "." : folder.c_str(), &fs) != 0)
  {
    return -1;
  }
  return int64_t(fs.f_bavail) * int64_t(fs.f_frsize);
}

// The mode of a file refused for writing: no write bit, or no plain file.
bool IsRefused(struct stat const &st)
{
  return !S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0;
}

void FailedToSave()
{
  ShowMessageId(149, forms::MessageBoxes::Ok | forms::MessageBoxes::IconCritical);
}

// The dialog's starting folder: its own, else its file name's, else the
// default folder.
std::string StartingFolder(forms::FileDialog const &dialog)
{
  if (!dialog.InitDir.empty())
  {
    return dialog.InitDir;
  }
  std::string const folder = DirectoryPart(dialog.FileName);
  return folder.empty() ? DefaultFileFolder() : folder;
}
} // namespace

void SetFreeSpaceQuery(FreeSpaceQuery query)
{
  g_FreeSpace = std::move(query);
}

int64_t FreeSpaceOf(std::string const &path)
{
  return g_FreeSpace ? g_FreeSpace(path) : StatvfsFreeSpace(path);
}

int64_t SaveTypeRequirement(std::string const &type)
{
  return Lower(type) == "ini" ? 2048 : -1;
}

bool SaveFileByType(std::string const &path, std::string const &type,
                    std::function<bool(std::ostream &)> const &writer)
{
  int64_t const needed = SaveTypeRequirement(type);
  if (needed < 0 || !writer)
  {
    return false;
  }
  bool created = false;
  auto fail = [&]
  {
    if (created)
    {
      ::unlink(path.c_str());
    }
    return false;
  };
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0)
  {
    int const fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
    {
      FailedToSave();
      return false;
    }
    ::close(fd);
    created = true;
    if (::lstat(path.c_str(), &st) != 0)
    {
      FailedToSave();
      return fail();
    }
  }
  if (IsRefused(st))
  {
    ShowProjectorError(ErrorKindFile, -7);
    return fail();
  }
  int64_t const free = FreeSpaceOf(path);
  if (free < 0)
  {
    FailedToSave();
    return fail();
  }
  if (free < needed)
  {
    ShowProjectorError(ErrorKindFile, -4);
    return fail();
  }
  std::ostringstream text;
  if (!writer(text) || !text || !ReplaceFile(path, text.str()))
  {
    FailedToSave();
    return fail();
  }
  return true;
}

std::string DefaultFileFolder()
{
  std::string const folder = AddTrailingSeparator(GetSpecialFolderPath(CsidlAppData)) +
                             "Vyr Projector Toolchest/Tandemtrim/";
  CreateDirectoryPath(folder);
  return folder;
}

std::string ShowOpenDialog(forms::FileDialog &dialog, std::string const &defaultName)
{
  std::string const folder = StartingFolder(dialog);
  dialog.FileName = defaultName;
  dialog.InitDir = folder;
  if (!FormServices::FileDialogs().ShowOpen(dialog))
  {
    return "";
  }
  return dialog.FileName;
}

std::string ShowSaveDialog(forms::FileDialog &dialog, std::string const &defaultName,
                           std::string const &extension)
{
  std::string const folder = StartingFolder(dialog);
  if (!defaultName.empty())
  {
    dialog.FileName = defaultName;
  }
  dialog.InitDir = folder;
  if (!FormServices::FileDialogs().ShowSave(dialog))
  {
    return "";
  }
  for (;;)
  {
    std::string const name = EnsureExtension(dialog.FileName, extension);
    std::string const question = CheckOverwrite(name, extension);
    if (question.empty() ||
        ShowMessage(question, forms::MessageBoxes::YesNo | forms::MessageBoxes::IconExclamation) ==
            forms::MessageBoxes::AnswerYes)
    {
      return name;
    }
    if (!FormServices::FileDialogs().ShowSave(dialog))
    {
      return "";
    }
  }
}

std::string EnsureExtension(std::string const &path, std::string const &extension)
{
  std::string const name = FileNamePart(path);
  size_t const dot = name.rfind('.');
  std::string const current = dot == std::string::npos ? "" : Lower(name.substr(dot + 1));
  if (current != extension)
  {
    return path + "." + extension;
  }
  std::string const base = dot != 0 ? name.substr(0, dot) : name;
  return DirectoryPart(path) + base + "." + extension;
}

std::string CheckOverwrite(std::string const &path, std::string const &extension)
{
  // The extension is cut from the file name only: a folder's "." is no
  // extension.
  std::string const folder = DirectoryPart(path);
  std::string name = FileNamePart(path);
  size_t const dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0)
  {
    name.erase(dot);
  }
  std::string const candidate = folder + name + "." + extension;
  struct stat st;
  if (::stat(candidate.c_str(), &st) != 0)
  {
    return "";
  }
  return candidate + " " + LoadResString(233) + "\r\n" + LoadResString(234);
}

std::string DirectoryPart(std::string const &path)
{
  size_t const slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string FileNamePart(std::string const &path)
{
  size_t const slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace frontend
} // namespace kvx
