#include "kvxReportNumericalError.h"

#include "kvxErrorHelper.h"
#include "kvxSetGet.h"

#include <cstdio>

namespace kvx
{
namespace
{
// Per thread: a failure belongs to the calculation that ran on that thread.
thread_local unsigned long NumericalErrorCount = 0;
thread_local std::string LastNumericalError;
} // namespace

void ReportNumericalError(char const *message)
{
  char const *text = message ? message : "";
  std::fprintf(stderr, "Numerical Recipes run-time error...\n%s\n...now exiting to system...\n",
               text);
  std::fflush(stderr);
  kvxErrorMacro(<< "Numerical Recipes run-time error: " << text);
  LastNumericalError = text;
  ++NumericalErrorCount;
}

int ReportNumericalFailure(char const *message)
{
  ReportNumericalError(message);
  return ErrorHelper::ErrorWithCustomMessage(KVX_FAILURE, message);
}

unsigned long GetNumericalErrorCount()
{
  return NumericalErrorCount;
}

std::string GetLastNumericalError()
{
  return LastNumericalError;
}
} // namespace kvx
