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
#include <system_error>
#include <thread>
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

// What the first captures' camera pictures take (two 4272 x 2848 pictures a
// camera, two cameras, and their processing).
size_t const FirstPictures = size_t(192) << 20;

// The run allocates and releases pictures of tens of megabytes, capture
// after capture, on its main thread. Taken from the heap and kept there when
// released, their pages are faulted in once, not at every allocation; and
// those of the first captures are faulted in by a thread of its own while
// the first tasks wait. Nothing reads a picture before writing it, so the
// bytes of the run stay the same.
std::thread KeepPicturesResident()
{
  if (mallopt(M_MMAP_MAX, 0) != 1 || mallopt(M_TRIM_THRESHOLD, 1 << 30) != 1)
  {
    return std::thread();
  }
  void *block = std::malloc(FirstPictures);
  if (!block)
  {
    return std::thread();
  }
  try
  {
    return std::thread(
        [block]()
        {
          std::memset(block, 0, FirstPictures);
          std::free(block);
        });
  }
  catch (std::system_error const &)
  {
    std::free(block);
    return std::thread();
  }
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
    std::thread resident = KeepPicturesResident();
    kvx::calibrate::Run run(workspace);
    int const code = run.Execute();
    if (resident.joinable())
    {
      resident.join();
    }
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
  handOver.ResolutionX = settings.IntValue("FakeDisplayComponentWidth", handOver.ResolutionX);
  handOver.ResolutionY = settings.IntValue("FakeDisplayComponentHeight", handOver.ResolutionY);
  if (!workspace.Create(settings.Text(), projectors, handOver, problem))
  {
    return BadInput("cannot write to " + folder + ": " + problem);
  }
  setenv(WorkEnvironment, workspace.Work().c_str(), 1);
  std::fflush(stdout);
  execv("/proc/self/exe", argv);
  std::fprintf(stderr, "kvx-calibrate: cannot restart itself: %s\n", std::strerror(errno));
  return 1;
}
