// kvx::LogText composes one log line as kvxMessageMacro and its kin do,
// byte for byte, without a string stream: text, characters, integers and
// floating-point values (six significant digits, as a default-formatted
// stream prints them), the line written to its sink when the statement
// ends. For loops that log a line per item, where building a stream and
// printing numbers through the C library cost more than the work logged.
//
//   kvx::LogText("Message:", __FILE__, __LINE__) << "Region: " << i << " " << r.Center[0];
#ifndef kvxLogText_h
#define kvxLogText_h

#include "kvxLog.h"

#include <charconv>
#include <string>
#include <string_view>
#include <type_traits>

namespace kvx
{
class LogText
{
public:
  using Sink = void (*)(char const *);

  // `kind` as the macros write it ("Message:", "ERROR:" ...), the source
  // file and the line the log text is known by.
  LogText(char const *kind, char const *file, int line, Sink sink = OutputWindowReportMessage);
  ~LogText();

  LogText &operator<<(char const *text)
  {
    m_Text += text ? text : "";
    return *this;
  }
  LogText &operator<<(std::string_view text)
  {
    m_Text += text;
    return *this;
  }
  LogText &operator<<(char c)
  {
    m_Text += c;
    return *this;
  }
  LogText &operator<<(bool) = delete; // a stream would print 0 or 1: say which

  template <class T>
  std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>,
                   LogText &>
  operator<<(T value)
  {
    char digits[24];
    std::to_chars_result const r = std::to_chars(digits, digits + sizeof digits, value);
    m_Text.append(digits, r.ptr);
    return *this;
  }

  // A float goes out as a stream prints it: widened to double, %g with
  // six significant digits.
  LogText &operator<<(double value);
  LogText &operator<<(float value) { return *this << double(value); }

private:
  LogText(LogText const &) = delete;
  void operator=(LogText const &) = delete;

  std::string m_Text;
  Sink m_Sink;
};
} // namespace kvx

#endif
