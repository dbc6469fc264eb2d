// The error routine of the numeric routines (LU decomposition, singular value
// decomposition, sparse solves). A report writes the routine's text to the
// standard error stream and to the log and is recorded for the calling
// thread; it never ends the process. The routine that reports stops its work
// and, where it has a result, returns a failure code; callers of operations
// without one (a smoother's Update) look at the record:
//
//   kvx::NumericalErrorWatch watch;
//   smoother->Update();
//   if (watch.Failed()) { ... watch.GetMessage() ... }
#ifndef kvxReportNumericalError_h
#define kvxReportNumericalError_h

#include <string>

namespace kvx
{
void ReportNumericalError(char const *message);

// Reports the message and returns the code that carries it (KVX_FAILURE with
// the message as custom text), for routines that have a result.
int ReportNumericalFailure(char const *message);

// Reports made on the calling thread since it started, and the last text.
unsigned long GetNumericalErrorCount();
std::string GetLastNumericalError();

// Tells whether a numeric routine reported a failure on this thread during
// the watch's lifetime.
class NumericalErrorWatch
{
public:
  NumericalErrorWatch() : m_Start(GetNumericalErrorCount()) {}
  bool Failed() const { return GetNumericalErrorCount() != m_Start; }
  // The last report's text, "" when none was made during the watch.
  std::string GetMessage() const
  {
    return this->Failed() ? GetLastNumericalError() : std::string();
  }

private:
  unsigned long m_Start;
};
} // namespace kvx

#endif
