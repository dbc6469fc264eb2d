#include "kvxLogText.h"

#include "kvxSetGet.h"

#include <sstream>

namespace kvx
{
namespace
{
// The tag of the file last asked for on this thread: a hot loop logs from
// one place.
std::string const &TagOf(char const *file)
{
  static thread_local char const *last = nullptr;
  static thread_local std::string tag;
  if (file != last || !file)
  {
    tag = SourceTag(file);
    last = file;
  }
  return tag;
}
} // namespace

LogText::LogText(char const *kind, char const *file, int line, Sink sink) : m_Sink(sink)
{
  m_Text.reserve(128);
  *this << kind << std::string_view(TagOf(file)) << ", " << line << ": ";
}

LogText::~LogText()
{
  m_Text += '\n';
  if (m_Sink)
  {
    m_Sink(m_Text.c_str());
  }
}

LogText &LogText::operator<<(double value)
{
  char digits[40];
  std::to_chars_result const r =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 6);
  if (r.ec != std::errc())
  {
    std::ostringstream s;
    s << value;
    m_Text += s.str();
    return *this;
  }
  m_Text.append(digits, r.ptr);
  return *this;
}
} // namespace kvx
