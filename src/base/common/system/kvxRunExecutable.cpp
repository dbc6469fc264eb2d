#include "kvxRunExecutable.h"

#include "kvxErrorHelper.h"
#include "kvxSmartPointer.h"
#include "kvxSpawnThread.h"

#include <cerrno>
#include <cstdarg>
#include <memory>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char **environ;

namespace kvx
{
namespace
{
// The program and its arguments, shared by the caller and the worker thread:
// after a time-out the caller returns while the worker still waits for the
// program.
struct Command
{
  std::vector<std::string> Arguments; // the program path first
  std::string Display;                // the command as the log shows it
};

// The command for log lines and messages: the quoted path, then the arguments.
std::string DisplayForm(std::vector<std::string> const &arguments)
{
  std::string text = "\"" + arguments[0] + "\"";
  for (size_t i = 1; i < arguments.size(); ++i)
  {
    text += " " + arguments[i];
  }
  return text;
}

int CustomError(int code, std::string const &text)
{
  return ErrorHelper::ErrorWithCustomMessage(code, text.c_str());
}
} // namespace

int RunExecutable::Run(char const *path, unsigned long const &timeout, int count, ...)
{
  std::vector<std::string> arguments;
  va_list list;
  va_start(list, count);
  for (int i = 0; i < count; ++i)
  {
    char const *argument = va_arg(list, char const *);
    arguments.emplace_back(argument ? argument : "");
  }
  va_end(list);
  return Run(std::string(path ? path : ""), timeout, arguments);
}

int RunExecutable::Run(std::string const &path, unsigned long const &timeout,
                       std::vector<std::string> const &arguments)
{
  struct stat info;
  if (path.empty() || stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
  {
    std::string const text = "Could not find executable named " + path;
    kvxErrorMacro(<< text);
    return CustomError(KVX_FILE_NOT_FOUND, text);
  }

  kvxMessageMacro(<< "Got here 0");
  auto command = std::make_shared<Command>();
  command->Arguments.push_back(path);
  command->Arguments.insert(command->Arguments.end(), arguments.begin(), arguments.end());
  command->Display = DisplayForm(command->Arguments);

  auto threads = MakeNew<SpawnThread>();
  if (!threads)
  {
    std::string const text = "Could not start executable named " + path;
    kvxErrorMacro(<< text);
    return CustomError(KVX_FAILED_TO_RUN_EXECUTABLE, text);
  }
  auto *shared = new std::shared_ptr<Command>(command);
  int result = threads->StartThread(DoTheCommand, shared);
  kvxMessageMacro(<< "Got here 1 {command='" << command->Display << "'");
  if (result == KVX_SUCCESS)
  {
    result = threads->WaitUntilCompletion(timeout);
    if (result == KVX_SUCCESS)
    {
      result = threads->GetThreadResults(0);
    }
  }
  else
  {
    delete shared; // the thread never took it over
  }
  threads.Reset();

  if (result == KVX_SUCCESS)
  {
    return KVX_SUCCESS;
  }
  if (ErrorHelper::GetErrorWithoutCustomMessageFlag(result) == KVX_FAILED_TO_CREATE_THREAD)
  {
    std::string const text = "Could not start executable named " + path;
    kvxErrorMacro(<< text);
    return CustomError(KVX_FAILED_TO_RUN_EXECUTABLE, text);
  }
  if (result == KVX_WAITED_TOO_LONG_FOR_THREAD)
  {
    std::string const text = "Waited too long for executable named " + path;
    kvxErrorMacro(<< text);
    return CustomError(KVX_WAITED_TOO_LONG_FOR_THREAD, text);
  }
  kvxErrorMacro(<< "Executable failed: unknown error" << command->Display);
  return result;
}

int RunExecutable::DoTheCommand(void *data)
{
  std::unique_ptr<std::shared_ptr<Command>> owned(static_cast<std::shared_ptr<Command> *>(data));
  std::shared_ptr<Command> const command = *owned;
  owned.reset();

  std::vector<char *> argv;
  for (std::string &argument : command->Arguments)
  {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);

  // posix_spawn (not posix_spawnp): the program is the given path, never
  // one found through the search path.
  pid_t child = 0;
  int status = 0;
  bool ran = posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) == 0;
  if (ran)
  {
    pid_t waited;
    do
    {
      waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    ran = waited == child;
  }
  if (ran && WIFEXITED(status) && WEXITSTATUS(status) == 0)
  {
    return KVX_SUCCESS;
  }
  return CustomError(KVX_FAILED_TO_RUN_EXECUTABLE, "Failed to run executable: " + command->Display);
}

void RunExecutable::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
}

std::vector<std::string> RunExecutable::SplitArguments(std::string const &text)
{
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (char c : text)
  {
    if (c == '"')
    {
      quoted = !quoted;
      inWord = true;
    }
    else if (c == ' ' && !quoted)
    {
      if (inWord)
      {
        words.push_back(word);
      }
      word.clear();
      inWord = false;
    }
    else
    {
      word.push_back(c);
      inWord = true;
    }
  }
  if (inWord)
  {
    words.push_back(word);
  }
  return words;
}
} // namespace kvx
