// kvx::OutputFile is the process log: "debug.output" in the temporary root.
// It opens itself on the first message, first shifting the logs of earlier
// runs to "_0".."_9" (the oldest is dropped), starts with the date and time,
// and flushes after every message. Messages from several threads never
// interleave.
#ifndef kvxOutputFile_h
#define kvxOutputFile_h

#include "kvxObject.h"

#include <cstddef>

namespace kvx
{
class OutputFile : public Object
{
public:
  kvxTypeMacro(OutputFile, Object);
  kvxNewMacro(OutputFile);

  static void ReportMessage(char const *const text);
  static void ConsoleMessage(char const *const text);
  static void Error(char const *const text);
  static void Warning(char const *const text);
  static void ProgrammerMessage(char const *const text);

  // Opens the log when it is not open. Returns no object.
  static OutputFile *GetInstance();
  // Writes the "Date and Time: " line.
  static void TimeStamp();
  // A new log path (at most 259 characters; a longer one is refused), used at
  // the next opening. An empty name returns to the default in the temporary
  // root.
  static void SetFileName(char const *name);
  static constexpr std::size_t MaxFileNameLength = 259;
  static char const *GetFileName();
  // Closes the log; the next message opens it again with a new rotation.
  static void Destroy();

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  OutputFile() = default;
  ~OutputFile() override;

private:
  kvxNoCopyMacro(OutputFile);
};
} // namespace kvx

#endif
