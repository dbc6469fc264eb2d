#include "kvxErrorHelper.h"

#include "kvxSetGet.h"

#include <cstring>
#include <mutex>
#include <string>

namespace kvx
{
namespace
{
// One custom text for the process, as callers on other threads expect to see
// it; the lock keeps a text from tearing while another thread replaces it.
std::mutex CustomMutex;
char CustomErrorMessage[ErrorHelper::CustomErrorMessageSize] = "";

char const UnknownMessage[] = "Unknown Error Message";
} // namespace

int ErrorHelper::ErrorWithCustomMessage(int code, char const *text)
{
  if (text)
  {
    std::lock_guard<std::mutex> lock(CustomMutex);
    std::strncpy(CustomErrorMessage, text, CustomErrorMessageSize - 1);
    CustomErrorMessage[CustomErrorMessageSize - 1] = '\0';
  }
  return code | KVX_USE_CUSTOM_ERROR_MESSAGE;
}

char const *ErrorHelper::GetCustomErrorMessage()
{
  // A copy per thread, taken under the lock, so the caller reads a whole text.
  static thread_local char copy[CustomErrorMessageSize];
  std::lock_guard<std::mutex> lock(CustomMutex);
  std::memcpy(copy, CustomErrorMessage, CustomErrorMessageSize);
  return copy;
}

char const *ErrorHelper::GetErrorMessage(int const &code)
{
  bool const custom = (code & KVX_USE_CUSTOM_ERROR_MESSAGE) != 0;
  int const reduced = custom ? (code & 0x7FFF) : code;
  char const *text = GetErrorCodeText(reduced);
  if (!text)
  {
    return UnknownMessage;
  }
  char const *message = custom ? GetCustomErrorMessage() : text;
  // The line names the error table's source, by which these lines are known.
  kvxLogLineAtMacro("ERROR:", OutputWindowError, "kvxErrorCode", __LINE__, << message);
  return message;
}

int LogErrorWithCustomMessage(char const *file, int line, int code, std::string const &text)
{
  kvxLogLineAtMacro("ERROR:", OutputWindowError, file, line, << text);
  return ErrorHelper::ErrorWithCustomMessage(code, text.c_str());
}
} // namespace kvx
