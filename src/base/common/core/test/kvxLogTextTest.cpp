#include "kvxLogText.h"

#include "kvxSetGet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

namespace
{
std::string g_Sent;

void Keep(char const *text)
{
  g_Sent = text;
}

// The line the stream macros compose for the same values.
template <class... T> std::string StreamLine(char const *kind, int line, T const &...values)
{
  std::ostringstream s;
  s << kind << kvx::SourceTag(__FILE__) << ", " << line << ": ";
  (s << ... << values);
  s << "\n";
  return s.str();
}

template <class... T> std::string TextLine(char const *kind, int line, T const &...values)
{
  {
    kvx::LogText text(kind, __FILE__, line, Keep);
    (text << ... << values);
  }
  return g_Sent;
}
} // namespace

TEST(LogText, NumbersPrintAsADefaultStreamPrintsThem)
{
  float const floats[] = {368.273f,
                          0.524862f,
                          -1645.02f,
                          0.0f,
                          -0.0f,
                          1.0f,
                          100000.0f,
                          1000000.0f,
                          1234567.0f,
                          1e-5f,
                          0.0001f,
                          3.0e-39f,
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  for (float v : floats)
  {
    EXPECT_EQ(TextLine("Message:", 619, "x ", v), StreamLine("Message:", 619, "x ", v)) << v;
  }
  double const doubles[] = {2.0 / 3.0, 1e300, -123456.5, 999999.5, 0.1};
  for (double v : doubles)
  {
    EXPECT_EQ(TextLine("ERROR:", 1, v), StreamLine("ERROR:", 1, v)) << v;
  }
  EXPECT_EQ(TextLine("Message:", 44, "Region: ", 12, " : ", 65534u, " ", -7, ",",
                     int64_t(-9000000000), " ", uint16_t(7), 'c', std::string(" end ")),
            StreamLine("Message:", 44, "Region: ", 12, " : ", 65534u, " ", -7, ",",
                       int64_t(-9000000000), " ", uint16_t(7), 'c', std::string(" end ")));
}

// Floats print as printf's %g prints them across the range where they are
// composed without the general conversion and just outside it: a sweep over
// the bit patterns from 1e-6 to 2e6, and the halfway cases, which round to
// even.
TEST(LogText, FloatsMatchPrintfAcrossTheFixedPointRange)
{
  auto printed = [](float v)
  {
    char text[64];
    std::snprintf(text, sizeof text, "%g", double(v));
    return std::string(text);
  };
  auto composed = [](float v)
  {
    std::string const line = TextLine("", 1, v);
    return line.substr(line.find(": ") + 2, line.size() - line.find(": ") - 3);
  };
  uint32_t first = 0;
  uint32_t last = 0;
  float const from = 1e-6f;
  float const to = 2e6f;
  std::memcpy(&first, &from, sizeof first);
  std::memcpy(&last, &to, sizeof last);
  int wrong = 0;
  for (uint32_t bits = first; bits <= last && wrong < 10; bits += 251)
  {
    float v = 0.0f;
    std::memcpy(&v, &bits, sizeof v);
    for (float s : {v, -v})
    {
      if (composed(s) != printed(s))
      {
        ADD_FAILURE() << printed(s) << " composed as " << composed(s);
        ++wrong;
      }
    }
  }
  float const halfway[] = {
      100000.5f,      100001.5f, 12345.25f, 12345.75f,    0.5f,        999999.5f,
      999998.5f,      99999.95f, 9.999995f, 0.000999999f, 9.99999e-5f, 1e-4f,
      0.00012207031f, 65536.5f,  1.0f,      10.0f,        123456.0f,   0.1f};
  for (float v : halfway)
  {
    EXPECT_EQ(composed(v), printed(v)) << v;
    EXPECT_EQ(composed(-v), printed(-v)) << v;
  }
}

// Lines of every length around the end of the room kept in place compose
// as a stream composes them.
TEST(LogText, LongLinesComposeWhole)
{
  for (size_t length :
       {size_t(0), size_t(190), size_t(200), size_t(210), size_t(230), size_t(1000)})
  {
    std::string const words(length, 'w');
    EXPECT_EQ(TextLine("Message:", 7, words, " ", 12.5f, " ", 42),
              StreamLine("Message:", 7, words, " ", 12.5f, " ", 42))
        << length;
    EXPECT_EQ(TextLine("Message:", 7, words.c_str(), 'c'), StreamLine("Message:", 7, words, 'c'))
        << length;
    EXPECT_EQ(TextLine("Message:", 7, words, "a constant piece of more than sixteen",
                       std::string(300, 'c')),
              StreamLine("Message:", 7, words, "a constant piece of more than sixteen",
                         std::string(300, 'c')))
        << length;
  }
}

// The opening of each line names its own kind and line, whichever places
// logged before it.
TEST(LogText, OpeningsFollowThePlace)
{
  struct Place
  {
    char const *kind;
    int line;
  } const places[] = {{"Message:", 10}, {"ERROR:", 10},  {"Message:", 11},
                      {"Message:", 10}, {"Warning:", 3}, {"ERROR:", 10}};
  for (int round = 0; round < 2; ++round)
  {
    for (Place const &p : places)
    {
      EXPECT_EQ(TextLine(p.kind, p.line, "x"), StreamLine(p.kind, p.line, "x")) << p.kind << p.line;
    }
  }
}
