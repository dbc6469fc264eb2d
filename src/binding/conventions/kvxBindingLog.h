// kvx::BindingLog writes the binding's own error lines to the system log:
// "ERROR:", the source name (".\KVXApplication" or ".\KVXWrapper_swig"),
// ", ", the line, ": " and the text, then the end of the line.
//
//   kvx::BindingLog::Error(kvx::BindingLog::Application, __LINE__, "Could not remove message
//   file");
#ifndef kvxBindingLog_h
#define kvxBindingLog_h

#include <string>

namespace kvx
{
class BindingLog
{
public:
  static constexpr char const *Application = ".\\KVXApplication";
  static constexpr char const *Wrapper = ".\\KVXWrapper_swig";

  // The whole line as written.
  static std::string Line(char const *source, int line, std::string const &text);
  static void Error(char const *source, int line, std::string const &text);
};
} // namespace kvx

#endif
