// The exported C functions of the services that send no projector frames:
// the folder watch, the folder listing, the file version and the exit step.
#include "kvxFileVersion.h"
#include "kvxHelmlink.h"
#include "kvxHelmlinkProcess.h"
#include "kvxHelmlinkResultCodes.h"

#define PJ_EXPORT __attribute__((visibility("default")))

using kvx::helmlink::HelmlinkProcess;
namespace code = kvx::helmlink::code;

extern "C"
{
  PJ_EXPORT int PJNoticeDirectoryChange(int mode, char const *folder, int subtree, int *counter)
  {
    return HelmlinkProcess::Run(
        [&](HelmlinkProcess &process)
        {
          switch (mode)
          {
          case 0:
            return counter ? process.Watch().Start(folder, subtree != 0, counter) : code::BadArgument;
          case 1:
            process.Watch().Stop();
            return 0;
          case 2:
            return process.Watch().Running() ? 1 : 2;
          default:
            return code::BadArgument;
          }
        });
  }

  PJ_EXPORT int SearchFolderFiles(char const *folder)
  {
    return HelmlinkProcess::Run([&](HelmlinkProcess &process)
                                { return process.Listing().Search(folder); });
  }

  PJ_EXPORT int GetSearchFolderFiles(FolderFileEntry *records)
  {
    return HelmlinkProcess::Run(
        [&](HelmlinkProcess &process)
        { return process.Listing().Take(reinterpret_cast<std::uint8_t *>(records)); });
  }

  PJ_EXPORT int PJGetFileVersion(char const *path, char *text)
  {
    return kvx::helmlink::FileVersion(path, text);
  }

  PJ_EXPORT int PJExitProcDll(void)
  {
    return HelmlinkProcess::Run(
        [&](HelmlinkProcess &process)
        {
          process.Viewer().CloseDialog(process.Messages());
          process.Watch().Stop();
          return 0;
        });
  }
}
