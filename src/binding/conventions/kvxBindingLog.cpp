#include "kvxBindingLog.h"

#include "kvxLog.h"

namespace kvx
{
std::string BindingLog::Line(char const *source, int line, std::string const &text)
{
  return std::string("ERROR:") + source + ", " + std::to_string(line) + ": " + text + "\n";
}

void BindingLog::Error(char const *source, int line, std::string const &text)
{
  OutputWindowError(Line(source, line, text).c_str());
}
} // namespace kvx
