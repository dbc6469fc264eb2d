// kvx::RunExecutable runs an outside program on a worker thread and turns
// the outcome into an error code. The program is started directly with its
// argument vector (posix_spawn): no shell, so no argument can change the
// command. The waiting polls through kvx::Clock.
//
//   int err = kvx::RunExecutable::Run("/opt/kvx/bin/MeshTool", 60000, 2, "-in", meshFile);
//
// Results: 0 when the program exited with status 0; 3 (custom text "Could not
// find executable named <path>") when the path names no file; 134 (custom
// text "Could not start executable named <path>") when no thread could be
// made; 79 (custom text "Waited too long for executable named <path>") at the
// time-out, the program going on by itself; otherwise the program's failure,
// 134 with the custom text "Failed to run executable: <command>".
#ifndef kvxRunExecutable_h
#define kvxRunExecutable_h

#include "kvxObject.h"

#include <string>
#include <vector>

namespace kvx
{
class RunExecutable : public Object
{
public:
  kvxTypeMacro(RunExecutable, Object);
  kvxNewMacro(RunExecutable);

  // Program path, time-out in milliseconds, number of further arguments,
  // then that many C strings (null ones are passed as empty arguments). The
  // count is taken by value: va_start after a reference is undefined.
  static int Run(char const *path, unsigned long const &timeout, int count, ...);
  // The same with the arguments as a vector.
  static int Run(std::string const &path, unsigned long const &timeout,
                 std::vector<std::string> const &arguments);

  // The words of an argument text: split at blanks, double quotes group
  // words (and are dropped), so that no text needs a shell.
  static std::vector<std::string> SplitArguments(std::string const &text);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  RunExecutable() = default;
  ~RunExecutable() override = default;

  // The thread function that runs one command; its data is a
  // std::shared_ptr to the command, which the thread takes over and frees.
  static int DoTheCommand(void *data);

  kvxNoCopyMacro(RunExecutable);
};
} // namespace kvx

#endif
