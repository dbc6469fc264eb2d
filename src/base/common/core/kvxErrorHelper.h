// kvx::ErrorHelper: static operations over the system's error codes. A code
// with bit 0x8000 carries the custom text of the most recent
// ErrorWithCustomMessage; looking up a message also writes it to the log.
//
//   return kvx::ErrorHelper::ErrorWithCustomMessage(KVX_FAILURE, "Mask has wrong image size");
//   return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "Expected 4 Correspondences"); // logs too
#ifndef kvxErrorHelper_h
#define kvxErrorHelper_h

#include "kvxErrorCode.h"

#include <string>

namespace kvx
{
class ErrorHelper
{
public:
  // Keeps `text` (when not null) as the custom text and returns code | 0x8000.
  // Texts longer than 511 characters are cut to fit.
  static int ErrorWithCustomMessage(int code, char const *text);
  static int DoesErrorHaveCustomMessage(int code) { return code & KVX_USE_CUSTOM_ERROR_MESSAGE; }
  static int GetErrorWithoutCustomMessageFlag(int code) { return code & 0x7FFF; }
  static int AreErrorsTheSame(int a, int b)
  {
    return (a | KVX_USE_CUSTOM_ERROR_MESSAGE) == (b | KVX_USE_CUSTOM_ERROR_MESSAGE) ? 1 : 0;
  }
  static bool Succeeded(int const &code) { return code == KVX_SUCCESS; }

  // The message of a code, logged as an error line; "Unknown Error Message"
  // (not logged) for codes without a text. The pointer stays valid on the
  // calling thread until its next GetErrorMessage.
  static char const *GetErrorMessage(int const &code);

  // The process-wide custom text buffer size, terminator included.
  static constexpr int CustomErrorMessageSize = 512;

private:
  ErrorHelper() = delete;
  ErrorHelper(ErrorHelper const &) = delete;
  static char const *GetCustomErrorMessage();
};

// Logs `text` as one error line naming `file` and `line`, then returns
// ErrorWithCustomMessage(code, text). Called through kvxCustomErrorMacro.
int LogErrorWithCustomMessage(char const *file, int line, int code, std::string const &text);
} // namespace kvx

// Logs `text` once as an error line at the caller's file and line and yields
// `code` carrying `text` as its custom message (a failing function's return).
#define kvxCustomErrorMacro(code, text)                                                            \
  ::kvx::LogErrorWithCustomMessage(__FILE__, __LINE__, code, text)

#endif
