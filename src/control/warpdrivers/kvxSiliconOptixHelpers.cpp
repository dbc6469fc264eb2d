#include "kvxSiliconOptixHelpers.h"

#include "kvxDirectoryInitializer.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxRunExecutable.h"
#include "kvxSetGet.h"

#include <cerrno>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char **environ;

namespace kvx
{
namespace siliconoptix
{
namespace
{
constexpr unsigned long HelperTimeOut = 120000;

int Step(int result, char const *failure)
{
  if (result)
  {
    kvxErrorMacro(<< failure);
  }
  return result;
}
} // namespace

std::string BaseName(char const *fileName)
{
  std::string name = fileName ? fileName : "";
  size_t const slash = name.find_last_of("\\/");
  if (slash != std::string::npos)
  {
    name.erase(0, slash + 1);
  }
  size_t const dot = name.find_last_of('.');
  if (dot != std::string::npos)
  {
    name.erase(dot);
  }
  return name;
}

std::string TempFile(std::string const &base, std::string const &suffix)
{
  return std::string(DirectoryInitializer::GetTempDirectoryName()) + base + suffix;
}

std::string ProgramPath(std::string const &name)
{
  return std::string(DirectoryInitializer::GetBinaryDirectoryName()) + "SiliconOptix/" + name;
}

int RunHelper(std::string const &name, std::vector<std::string> const &arguments,
              bool throughRunner)
{
  std::string const program = ProgramPath(name);
  std::string shown = program;
  for (std::string const &a : arguments)
  {
    shown += " " + a;
  }
  kvxMessageMacro(<< "Helper program: " << shown);
  int result = KVX_SUCCESS;
  if (throughRunner)
  {
    result = RunExecutable::Run(program, HelperTimeOut, arguments);
  }
  else
  {
    std::vector<std::string> words = arguments;
    std::vector<char *> argv;
    std::string path = program;
    argv.push_back(path.data());
    for (std::string &w : words)
    {
      argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    int status = 0;
    bool ran = posix_spawn(&child, path.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
    if (ran)
    {
      pid_t waited;
      do
      {
        waited = waitpid(child, &status, 0);
      } while (waited < 0 && errno == EINTR);
      ran = waited == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    if (!ran)
    {
      result =
          kvxCustomErrorMacro(KVX_FAILED_TO_RUN_EXECUTABLE, "Failed to run executable: " + name);
    }
  }
  kvxMessageMacro(<< "Helper program " << name << " result: " << result);
  return result;
}

int SeparateAndFit(std::string const &grid, std::string const &base, bool throughRunner)
{
  auto t = [&](char const *suffix) { return TempFile(base, suffix); };
  if (int const r =
          Step(RunHelper("invseparate", {grid, t("_pass1.txt"), t("_pass2.txt"), t("_status.txt")},
                         throughRunner),
               "Failed to Separate the Reverse Grid."))
  {
    return r;
  }
  if (int const r = Step(RunHelper("Xfit",
                                   {t("_pass1.txt"), "0", "2", t("_offsetCoeffX.txt"),
                                    t("_anchorCoeffX.txt"), t("_status.txt")},
                                   throughRunner),
                         "Failed to Fit the Grid: X Part."))
  {
    return r;
  }
  return Step(RunHelper("Yfit",
                        {t("_pass2.txt"), "0", "2", t("_offsetCoeffY.txt"), t("_anchorCoeffY.txt"),
                         t("_status.txt")},
                        throughRunner),
              "Failed to Fit the Grid: Y Part.");
}

int ScaleMap(std::string const &base, std::vector<int> const &numbers, bool throughRunner)
{
  auto t = [&](char const *suffix) { return TempFile(base, suffix); };
  std::vector<std::string> arguments = {t("_offsetCoeffX.txt"), t("_anchorCoeffX.txt"),
                                        t("_offsetCoeffY.txt"), t("_anchorCoeffY.txt")};
  for (int n : numbers)
  {
    arguments.push_back(std::to_string(n));
  }
  for (char const *suffix : {"_newAnchorCoeffX.txt", "_newOffsetCoeffX.txt", "_newAnchorCoeffY.txt",
                             "_newOffsetCoeffY.txt"})
  {
    arguments.push_back(t(suffix));
  }
  return Step(RunHelper("CmdW1MapScaler", arguments, throughRunner), "Failed to Scale the Map.");
}

int ParseCoefficients(std::string const &base, bool scaled, bool throughRunner)
{
  auto t = [&](std::string const &suffix) { return TempFile(base, suffix); };
  std::string const offset = scaled ? "_newOffsetCoeff" : "_offsetCoeff";
  std::string const anchor = scaled ? "_newAnchorCoeff" : "_anchorCoeff";
  if (int const r =
          Step(RunHelper("W1CoefficientParser",
                         {t(offset + "X.txt"), t(anchor + "X.txt"), t("_Warp.x")}, throughRunner),
               "Failed to Parse the Coefficients: X Part."))
  {
    return r;
  }
  return Step(RunHelper("W1CoefficientParser",
                        {t(offset + "Y.txt"), t(anchor + "Y.txt"), t("_Warp.y")}, throughRunner),
              "Failed to Parse the Coefficients: Y Part.");
}
} // namespace siliconoptix
} // namespace kvx
