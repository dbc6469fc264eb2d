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
#include <cstring>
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
  // file and the line the log text is known by. Kind and file are text
  // that does not change while the program runs (literals, __FILE__): the
  // line's opening is kept per thread by their addresses.
  LogText(char const *kind, char const *file, int line, Sink sink = OutputWindowReportMessage);
  ~LogText();

  LogText &operator<<(char const *text)
  {
    if (text)
    {
      Append(text, std::char_traits<char>::length(text));
    }
    return *this;
  }
  LogText &operator<<(std::string_view text)
  {
    Append(text.data(), text.size());
    return *this;
  }
  LogText &operator<<(char c)
  {
    Append(&c, 1);
    return *this;
  }
  LogText &operator<<(bool) = delete; // a stream would print 0 or 1: say which

  template <class T>
  std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>,
                   LogText &>
  operator<<(T value)
  {
    char digits[24];
    if (m_Long.empty() && m_Size + sizeof digits < sizeof m_Line)
    {
      m_Size = size_t(std::to_chars(m_Line + m_Size, m_Line + m_Size + sizeof digits, value).ptr -
                      m_Line);
      return *this;
    }
    std::to_chars_result const r = std::to_chars(digits, digits + sizeof digits, value);
    Append(digits, size_t(r.ptr - digits));
    return *this;
  }

  // A float goes out as a stream prints it: widened to double, %g with
  // six significant digits.
  LogText &operator<<(double value);
  LogText &operator<<(float value) { return *this << double(value); }

private:
  LogText(LogText const &) = delete;
  void operator=(LogText const &) = delete;

  // A line is composed in place (no allocation) until it outgrows m_Line,
  // then in m_Long; m_Line keeps a byte for the terminating zero.
  void Append(char const *text, size_t size)
  {
    if (size <= 16 && m_Long.empty() && m_Size + size < sizeof m_Line)
    {
      CopyShort(m_Line + m_Size, text, size);
      m_Size += size;
      return;
    }
    AppendLong(text, size);
  }
  // Most pieces of a line are a few characters (at most 16 here): copied
  // by two fixed-size moves that may overlap, not by a call.
  static void CopyShort(char *to, char const *from, size_t size)
  {
    if (size >= 8)
    {
      std::memcpy(to, from, 8);
      std::memcpy(to + size - 8, from + size - 8, 8);
    }
    else if (size >= 4 && size < 8)
    {
      std::memcpy(to, from, 4);
      std::memcpy(to + size - 4, from + size - 4, 4);
    }
    else if (size >= 2 && size < 4)
    {
      std::memcpy(to, from, 2);
      std::memcpy(to + size - 2, from + size - 2, 2);
    }
    else if (size == 1)
    {
      *to = *from;
    }
  }
  // Longer pieces, and every piece once the line has outgrown m_Line.
  void AppendLong(char const *text, size_t size);

  char m_Line[232];
  size_t m_Size = 0;
  std::string m_Long;
  Sink m_Sink;
};
} // namespace kvx

#endif
