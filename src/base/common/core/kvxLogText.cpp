#include "kvxLogText.h"

#include "kvxSetGet.h"

#include <algorithm>
#include <cmath>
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

// The %g text (six significant digits) of a value a float holds whose
// rounded exponent X lies in [-4, 5], the fixed-point range of %g: there
// |v| x 10^(5 - X) is exact in a double (a 24-bit significand times 5^k,
// k <= 10, needs at most 48 bits), so rounding it half to even gives the
// digits printf gives. The general conversion costs several times more.
// Null for any other value (and for zero), which takes that conversion.
char *SixDigitsOfFloat(double value, char *out)
{
  double const a = std::fabs(value);
  if (!(a > 0.0 && a < 1e6) || double(float(value)) != value)
  {
    return nullptr;
  }
  static constexpr double Powers[] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
  int k = 0; // decimals: 5 - X
  while (k <= 10 && a * Powers[k] < 1e5)
  {
    ++k;
  }
  if (k > 10)
  {
    return nullptr;
  }
  double const p = a * Powers[k];
  double n = std::floor(p);
  double const fraction = p - n;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(n, 2.0) != 0.0))
  {
    n += 1.0;
  }
  if (n >= 1e6)
  {
    n = 1e5;
    --k;
  }
  if (k < 0 || k > 9)
  {
    return nullptr; // exponent form
  }
  char digits[6];
  unsigned d = unsigned(n);
  for (int i = 5; i >= 0; --i)
  {
    digits[i] = char('0' + d % 10);
    d /= 10;
  }
  char *o = out;
  if (value < 0.0)
  {
    *o++ = '-';
  }
  int const whole = 6 - k; // digits before the point; <= 0 below 1
  if (whole > 0)
  {
    o = std::copy(digits, digits + whole, o);
  }
  else
  {
    *o++ = '0';
  }
  int last = 5; // the last digit of the fraction kept
  while (last >= std::max(whole, 0) && digits[last] == '0')
  {
    --last;
  }
  if (last >= std::max(whole, 0))
  {
    *o++ = '.';
    for (int z = whole; z < 0; ++z)
    {
      *o++ = '0';
    }
    o = std::copy(digits + std::max(whole, 0), digits + last + 1, o);
  }
  return o;
}
} // namespace

LogText::LogText(char const *kind, char const *file, int line, Sink sink) : m_Sink(sink)
{
  *this << kind << std::string_view(TagOf(file)) << ", " << line << ": ";
}

LogText::~LogText()
{
  *this << '\n';
  if (!m_Sink)
  {
    return;
  }
  if (m_Long.empty())
  {
    m_Line[m_Size] = '\0';
    m_Sink(m_Line);
  }
  else
  {
    m_Sink(m_Long.c_str());
  }
}

void LogText::AppendLong(char const *text, size_t size)
{
  if (m_Long.empty())
  {
    m_Long.reserve(2 * (m_Size + size));
    m_Long.assign(m_Line, m_Size);
  }
  m_Long.append(text, size);
}

LogText &LogText::operator<<(double value)
{
  char digits[40];
  if (char *end = SixDigitsOfFloat(value, digits))
  {
    Append(digits, size_t(end - digits));
    return *this;
  }
  std::to_chars_result const r =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 6);
  if (r.ec != std::errc())
  {
    std::ostringstream s;
    s << value;
    std::string const text = s.str();
    Append(text.data(), text.size());
    return *this;
  }
  Append(digits, size_t(r.ptr - digits));
  return *this;
}
} // namespace kvx
