#include "kvxHelmviewRecording.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#define KVX_EXPORT __attribute__((visibility("default")))

namespace
{
std::mutex Lock;
std::string Calls;
std::string Returned;
std::map<std::string, int> Results;

int Record(char const *function, std::string const &arguments)
{
  std::lock_guard<std::mutex> guard(Lock);
  Calls += function;
  if (!arguments.empty())
  {
    Calls += " " + arguments;
  }
  Calls += "\n";
  auto found = Results.find(function);
  return found == Results.end() ? 0 : found->second;
}

std::string Text(char const *text)
{
  return text ? text : "(null)";
}
} // namespace

extern "C"
{
  KVX_EXPORT char const *HelmviewRecordingCalls()
  {
    std::lock_guard<std::mutex> guard(Lock);
    Returned = Calls;
    return Returned.c_str();
  }

  KVX_EXPORT void HelmviewRecordingClear()
  {
    std::lock_guard<std::mutex> guard(Lock);
    Calls.clear();
    Results.clear();
  }

  KVX_EXPORT void HelmviewRecordingSetResult(char const *function, int result)
  {
    std::lock_guard<std::mutex> guard(Lock);
    Results[Text(function)] = result;
  }

  KVX_EXPORT int PJDispErrorMessageBox(int function, int result, std::intptr_t owner,
                                       char const *caption, int lanFailure)
  {
    return Record("PJDispErrorMessageBox", std::to_string(function) + " " + std::to_string(result) +
                                               " " + std::to_string(owner) + " " + Text(caption) +
                                               " " + std::to_string(lanFailure));
  }

  KVX_EXPORT int PjDispSetDllLanguage(int language)
  {
    return Record("PjDispSetDllLanguage", std::to_string(language));
  }

  KVX_EXPORT int PjDispOpenConnectDialog(char const *address, std::uint16_t port)
  {
    return Record("PjDispOpenConnectDialog", Text(address) + " " + std::to_string(port));
  }

  KVX_EXPORT int PjDispCheckConnectDialog()
  {
    return Record("PjDispCheckConnectDialog", "");
  }

  KVX_EXPORT int PjDispCloseConnectDialog()
  {
    return Record("PjDispCloseConnectDialog", "");
  }

  KVX_EXPORT int PjDispOpenIndicDialog(char const *path, int total, int startTick)
  {
    return Record("PjDispOpenIndicDialog",
                  Text(path) + " " + std::to_string(total) + " " + std::to_string(startTick));
  }

  KVX_EXPORT int PjDispUpdateStatusIndicDialog(int status, int value, int tick)
  {
    return Record("PjDispUpdateStatusIndicDialog", std::to_string(status) + " " +
                                                       std::to_string(value) + " " +
                                                       std::to_string(tick));
  }

  KVX_EXPORT int PjDispUpdateBlockIndicDialog(int blocks)
  {
    return Record("PjDispUpdateBlockIndicDialog", std::to_string(blocks));
  }

  KVX_EXPORT int PjDispCloseIndicDialog()
  {
    return Record("PjDispCloseIndicDialog", "");
  }

  KVX_EXPORT int PjDispCheckIndicDialog(int *status)
  {
    int result = Record("PjDispCheckIndicDialog", "");
    auto found = Results.find("PjDispCheckIndicDialog.status");
    if (status && found != Results.end())
    {
      *status = found->second;
    }
    return result;
  }

  KVX_EXPORT int PjDispUpdatePathMsgIndicDialog(char const *text, int kind)
  {
    return Record("PjDispUpdatePathMsgIndicDialog", Text(text) + " " + std::to_string(kind));
  }
}
