// The five entry points into the process log. Each writes the caller's text
// unchanged to the one log file (kvx::OutputFile) and flushes it, or, while
// the thread has a kvx::LogBatch open, when that ends; the caller composes
// the whole line ("ERROR:.\kvxName, 12: text\n"), usually through
// kvxErrorMacro, kvxWarningMacro or kvxMessageMacro of kvxSetGet.h.
#ifndef kvxLog_h
#define kvxLog_h

namespace kvx
{
void OutputWindowError(char const *const text);
void OutputWindowWarning(char const *const text);
void OutputWindowReportMessage(char const *const text);
void OutputWindowConsoleMessage(char const *const text);
void OutputWindowProgrammerMessage(char const *const text);
} // namespace kvx

#endif
