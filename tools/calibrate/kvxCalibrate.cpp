// kvx-calibrate [--settings <file>] <folder>
//
// Runs a whole calibration on the simulated display and cameras, with no
// hardware, and places the result file ("StackingData.vrx") and the OPENMESH
// files in <folder>. The settings shipped beside the program come first,
// then <file>, whose lines override.
//
// Exit codes: 0 success; 1 a failed run (nothing is placed, earlier results
// stay); 2 bad input, before anything is written.
#include "kvxCalibrateRun.h"
#include "kvxCalibrateSettings.h"
#include "kvxCalibrateWorkspace.h"
#include "kvxPaths.h"

#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Set in the environment of the re-executed program: the working folder.
char const *const WorkEnvironment = "KVX_CALIBRATE_WORK";

int Usage()
{
  std::fprintf(stderr, "usage: kvx-calibrate [--settings <file>] <folder>\n");
  return 2;
}

int BadInput(std::string const &message)
{
  std::fprintf(stderr, "kvx-calibrate: %s\n", message.c_str());
  return 2;
}

// The run allocates and releases blocks of tens of megabytes (pictures,
// labels, masks) capture after capture on several threads. The heap would
// raise its threshold for mapping blocks of their own to the largest one
// released, then keep the released blocks in its arenas, resident, for good;
// with a fixed threshold each goes back to the system when it is released.
void ReturnLargeBlocks()
{
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

// Asked of the re-executed program's heap (read when it starts): its mapped
// blocks in transparent huge pages, so that a fresh picture's pages are
// faulted in 2 MB at a time. A setting the caller gave is kept.
void AskForLargePages()
{
  std::string tunables = "glibc.malloc.hugetlb=1";
  if (char const *given = std::getenv("GLIBC_TUNABLES"); given && *given)
  {
    if (std::strstr(given, "glibc.malloc.hugetlb"))
    {
      return;
    }
    tunables = std::string(given) + ":" + tunables;
  }
  setenv("GLIBC_TUNABLES", tunables.c_str(), 1);
}
} // namespace

int main(int argc, char **argv)
{
  std::string settingsFile;
  std::string folder;
  for (int i = 1; i < argc; ++i)
  {
    std::string const arg = argv[i];
    if (arg == "--settings" && i + 1 < argc && settingsFile.empty())
    {
      settingsFile = argv[++i];
    }
    else if (arg.empty() || arg[0] == '-' || !folder.empty())
    {
      return Usage();
    }
    else
    {
      folder = arg;
    }
  }
  if (folder.empty())
  {
    return Usage();
  }
  kvx::calibrate::Workspace const workspace(folder);

  if (char const *work = std::getenv(WorkEnvironment); work && workspace.Work() == work)
  {
    // The re-executed program: registry and temporary root are in place.
    unsetenv(WorkEnvironment);
    ReturnLargeBlocks();
    kvx::calibrate::Run run(workspace);
    int const code = run.Execute();
    kvx::calibrate::Settings::WarnUnreadKeys();
    return code;
  }

  kvx::calibrate::Settings settings;
  std::string problem;
  std::string const shipped = kvx::platform::ExecutableFolder() + "kvx-calibrate.settings";
  if (!settings.Read(shipped, problem) ||
      (!settingsFile.empty() && !settings.Read(settingsFile, problem)) || !settings.Check(problem))
  {
    return BadInput(problem);
  }
  if (!workspace.Prepare(problem))
  {
    return BadInput("cannot write to " + folder + ": " + problem);
  }
  int const projectors = settings.IntValue("FakeDisplayNumComponentDisplay", 2);
  kvx::calibrate::Workspace::HandOver handOver;
  handOver.ImageBoundary = settings.IntValue("ImageBoundary", handOver.ImageBoundary);
  handOver.RatioWidth = settings.IntValue("RatioWidth", handOver.RatioWidth);
  handOver.RatioHeight = settings.IntValue("RatioHeight", handOver.RatioHeight);
  if (!workspace.Create(settings.Text(), projectors, handOver, problem))
  {
    return BadInput("cannot write to " + folder + ": " + problem);
  }
  setenv(WorkEnvironment, workspace.Work().c_str(), 1);
  AskForLargePages();
  std::fflush(stdout);
  execv("/proc/self/exe", argv);
  std::fprintf(stderr, "kvx-calibrate: cannot restart itself: %s\n", std::strerror(errno));
  return 1;
}
