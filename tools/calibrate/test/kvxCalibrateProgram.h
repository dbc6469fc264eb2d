// kvx-calibrate run as a user runs it, for its tests: the program started
// with arguments, its exit code and output kept.
//
//   auto const o = kvx::calibrate::testing::RunProgram(scratch, {folder});
//   for (auto const &line : kvx::calibrate::testing::SplitLines(o.Out)) ...
#ifndef kvxCalibrateProgram_h
#define kvxCalibrateProgram_h

#include "kvxTestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace kvx
{
namespace calibrate
{
namespace testing
{
struct Outcome
{
  int Code = -1;
  std::string Out;
  std::string Err;
};

// Runs the program with `args`, its output kept in files of `scratch`.
inline Outcome RunProgram(kvx::testing::ScratchDir const &scratch,
                          std::vector<std::string> const &args)
{
  std::string const out = scratch.File("stdout.txt");
  std::string const err = scratch.File("stderr.txt");
  pid_t const pid = fork();
  if (pid == 0)
  {
    if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr))
    {
      _exit(127);
    }
    std::vector<char *> argv;
    std::string program = KVX_CALIBRATE_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copies(args);
    for (std::string &a : copies)
    {
      argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  Outcome o;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
  {
    o.Code = WEXITSTATUS(status);
  }
  o.Out = kvx::testing::ReadFile(out);
  o.Err = kvx::testing::ReadFile(err);
  return o;
}

inline std::vector<std::string> SplitLines(std::string const &text)
{
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
  {
    if (!line.empty() && line.back() == '\r')
    {
      line.pop_back();
    }
    lines.push_back(line);
  }
  return lines;
}

} // namespace testing
} // namespace calibrate
} // namespace kvx

#endif
