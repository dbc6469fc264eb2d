#include "kvxLogText.h"

#include "kvxLogBatch.h"
#include "kvxSetGet.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>

namespace kvx
{
namespace
{
// The opening "kind tag, line: " of the place last logged from on this
// thread: a hot loop logs from one or two places.
struct Opening
{
  char const *Kind = nullptr;
  char const *File = nullptr;
  int Line = 0;
  std::string Text;
};

std::string const &OpeningOf(char const *kind, char const *file, int line)
{
  static thread_local struct
  {
    Opening Last[2];
    int Next = 0;
  } kept;
  for (Opening const &o : kept.Last)
  {
    if (o.Kind == kind && o.File == file && o.Line == line && kind && file)
    {
      return o.Text;
    }
  }
  Opening &o = kept.Last[kept.Next];
  kept.Next = 1 - kept.Next;
  o.Kind = kind;
  o.File = file;
  o.Line = line;
  o.Text.assign(kind ? kind : "");
  o.Text += SourceTag(file);
  o.Text += ", ";
  o.Text += std::to_string(line);
  o.Text += ": ";
  return o.Text;
}

// The six digits of n (10^5 <= n < 10^6) with the point after the first
// `whole` (1 to 6) and without the fraction's trailing zeros, after a sign:
// the digits as the bytes of one word (two to a 16-bit lane, tens by the
// multiply-shift that divides numbers below 179 by 10), one 8-byte store.
// At most 9 bytes are written; null on a big-endian machine.
char *SixDigitsAtLeastOne(bool negative, unsigned n, int whole, char *out)
{
  if constexpr (std::endian::native != std::endian::little)
  {
    return nullptr;
  }
  uint64_t const pairs =
      uint64_t(n / 10000u) | uint64_t(n / 100u % 100u) << 16 | uint64_t(n % 100u) << 32;
  uint64_t const tens = (pairs * 103u) >> 10 & 0x0000000F000F000Full;
  uint64_t const ones = pairs - tens * 10u;
  uint64_t const digits = tens | ones << 8; // digit i in byte i
  uint64_t const ascii = digits | 0x0000303030303030ull;
  uint64_t text = ascii;
  int length = 6;
  if (whole < 6)
  {
    unsigned const point = unsigned(whole) * 8u;
    uint64_t const wholeMask = (uint64_t(1) << point) - 1u;
    uint64_t const fraction = (digits & ~wholeMask) << 8; // its digits after the point
    text = (ascii & wholeMask) | uint64_t('.') << point | (ascii & ~wholeMask) << 8;
    // The last non-zero digit ends the text; without one, so does the
    // whole part.
    length = fraction == 0 ? whole : (63 - std::countl_zero(fraction)) / 8 + 1;
  }
  char *o = out;
  if (negative)
  {
    *o++ = '-';
  }
  std::memcpy(o, &text, 8);
  return o + length;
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
  // Decimals, 5 - X. With a in [2^e, 2^(e + 1)), X is floor(e log10 2)
  // (78913 / 2^18 gives it for these e) or one more, which one product
  // tells; below 2^-17 the exponent form is certain.
  uint64_t bits = 0;
  std::memcpy(&bits, &a, sizeof bits);
  int const e = int(bits >> 52) - 1023;
  if (e < -17)
  {
    return nullptr;
  }
  int const most = 5 - ((e * 78913) >> 18);
  int k = most <= 0 ? 0 : most - (a * Powers[most - 1] >= 1e5 ? 1 : 0);
  if (k > 10)
  {
    return nullptr;
  }
  double const p = a * Powers[k];
  // p < 10^6: its integer part and the fraction are exact.
  unsigned n = unsigned(p);
  double const fraction = p - double(n);
  // Half to even, without a branch: a digit that rounds up is a coin toss.
  n += unsigned(fraction > 0.5) | (unsigned(fraction == 0.5) & n & 1u);
  if (n >= 1000000u)
  {
    n = 100000u;
    --k;
  }
  if (k < 0 || k > 9)
  {
    return nullptr; // exponent form
  }
  if (k <= 5)
  {
    return SixDigitsAtLeastOne(value < 0.0, n, 6 - k, out);
  }
  // Below 1: "0.", the zeros after the point, the six digits without their
  // trailing zeros (the first is not 0).
  int count = 6;
  while (n % 10u == 0)
  {
    n /= 10u;
    --count;
  }
  char *o = out;
  if (value < 0.0)
  {
    *o++ = '-';
  }
  *o++ = '0';
  *o++ = '.';
  for (int z = 6; z < k; ++z)
  {
    *o++ = '0';
  }
  for (int i = count - 1; i >= 0; --i)
  {
    o[i] = char('0' + n % 10u);
    n /= 10u;
  }
  return o + count;
}
} // namespace

LogText::LogText(char const *kind, char const *file, int line, Sink sink) : m_Sink(sink)
{
  *this << std::string_view(OpeningOf(kind, file, line));
}

LogText::~LogText()
{
  *this << '\n';
  if (!m_Sink)
  {
    return;
  }
  char const *text = m_Line;
  size_t size = m_Size;
  if (m_Long.empty())
  {
    m_Line[m_Size] = '\0';
  }
  else
  {
    text = m_Long.c_str();
    size = m_Long.size();
  }
  // The log's own sink gathers the line into the thread's batch first, as
  // here, without measuring it again.
  if (m_Sink == &OutputWindowReportMessage && LogBatch::Gather(text, size))
  {
    return;
  }
  m_Sink(text);
}

void LogText::AppendLong(char const *text, size_t size)
{
  if (m_Long.empty() && m_Size + size < sizeof m_Line)
  {
    std::memcpy(m_Line + m_Size, text, size);
    m_Size += size;
    return;
  }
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
  if (m_Long.empty() && m_Size + sizeof digits < sizeof m_Line)
  {
    if (char *end = SixDigitsOfFloat(value, m_Line + m_Size))
    {
      m_Size = size_t(end - m_Line);
      return *this;
    }
  }
  else if (char *end = SixDigitsOfFloat(value, digits))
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
