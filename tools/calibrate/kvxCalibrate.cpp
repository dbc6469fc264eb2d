// kvx-calibrate [--settings <file>] [--verbose] <folder>
//
// Runs a whole calibration on the simulated display and cameras, with no
// hardware, and places the result file ("StackingData.vrx") and the OPENMESH
// files in <folder>. The settings shipped beside the program come first,
// then <file>, whose lines override. What the libraries print goes to the
// run's log file (with --verbose to the terminal too).
//
// Exit codes: 0 success; 1 a failed run (nothing is placed, earlier results
// stay); 2 bad input, before anything is written.
#include "kvxCalibrateRun.h"
#include "kvxCalibrateSettings.h"
#include "kvxCalibrateTerminal.h"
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

char const *const UsageLine = "usage: kvx-calibrate [--settings <file>] [--verbose] <folder>\n";

int Usage(std::string const &problem)
{
  std::fprintf(stderr, "kvx-calibrate: %s\n%s(kvx-calibrate --help says more)\n", problem.c_str(),
               UsageLine);
  return 2;
}

int Help()
{
  std::printf(
      "%s"
      "\n"
      "Runs a whole calibration with no hardware: simulated projectors on a simulated\n"
      "screen, watched by simulated cameras. The results reach <folder> only when the\n"
      "whole run succeeded; a failed run keeps the earlier ones.\n"
      "\n"
      "Options:\n"
      "  --settings <file>  key = value lines read after the shipped settings; theirs win\n"
      "  --verbose          the libraries' own lines on the terminal too\n"
      "  --help             this text\n"
      "\n"
      "Settings:\n"
      "  %skvx-calibrate.settings  shipped (three projectors, two cameras, the crown)\n"
      "\n"
      "Written:\n"
      "  <folder>/StackingData.vrx               the result file for the maker's projectors\n"
      "  <folder>/QuorvaneData.ol<n>             meshes through each projector's frustum\n"
      "  <folder>/QuorvaneDataOrthographic.ol<n> meshes in texture space\n"
      "  <folder>/kvx-calibrate.work/            the run's working files, made afresh:\n"
      "      kvx-calibrate.log   what the libraries printed\n"
      "      temp/debug.output   the libraries' log; temp/*.tif the pictures\n"
      "\n"
      "On the terminal: one line per task, the spots against the simulator, the truth\n"
      "report (every output measured against the simulated scene; its last line says\n"
      "whether the result meets the targets) and one \"Written:\" line per file placed.\n"
      "\n"
      "Exit codes: 0 success; 1 a failed run (nothing placed); 2 bad input, before\n"
      "anything is written.\n",
      UsageLine, kvx::platform::ExecutableFolder().c_str());
  return 0;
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
  bool verbose = false;
  for (int i = 1; i < argc; ++i)
  {
    std::string const arg = argv[i];
    if (arg == "--help" || arg == "-h")
    {
      return Help();
    }
    if (arg == "--settings")
    {
      if (i + 1 >= argc)
      {
        return Usage("--settings needs a file");
      }
      if (!settingsFile.empty())
      {
        return Usage("--settings is given twice");
      }
      settingsFile = argv[++i];
    }
    else if (arg == "--verbose")
    {
      verbose = true;
    }
    else if (arg.empty() || arg[0] == '-')
    {
      return Usage("unknown option '" + arg + "'");
    }
    else if (!folder.empty())
    {
      return Usage("one folder only ('" + folder + "', then '" + arg + "')");
    }
    else
    {
      folder = arg;
    }
  }
  if (folder.empty())
  {
    return Usage("no folder given");
  }
  kvx::calibrate::Workspace const workspace(folder);
  std::string const shipped = kvx::platform::ExecutableFolder() + "kvx-calibrate.settings";

  if (char const *work = std::getenv(WorkEnvironment); work && workspace.Work() == work)
  {
    // The re-executed program: registry and temporary root are in place.
    unsetenv(WorkEnvironment);
    std::string problem;
    if (!kvx::calibrate::Terminal::Open(workspace.Work() + "kvx-calibrate.log", verbose, problem))
    {
      std::fprintf(stderr, "kvx-calibrate: no log file: %s\n", problem.c_str());
    }
    ReturnLargeBlocks();
    kvx::calibrate::Run run(workspace);
    int const code = run.Execute();
    // The keys the program itself writes and those it ships are its own:
    // a run that stops early leaves some unread.
    kvx::calibrate::Settings own;
    std::string ignored;
    own.Read(shipped, ignored);
    std::vector<std::string> quiet = own.Keys();
    quiet.insert(quiet.end(), {"ImageBoundary", "RatioWidth", "RatioHeight"});
    kvx::calibrate::Settings::WarnUnreadKeys(quiet);
    kvx::calibrate::Terminal::Close();
    return code;
  }

  kvx::calibrate::Settings settings;
  std::string problem;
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
  AskForLargePages();
  std::fflush(stdout);
  execv("/proc/self/exe", argv);
  std::fprintf(stderr, "kvx-calibrate: cannot restart itself: %s\n", std::strerror(errno));
  return 1;
}
