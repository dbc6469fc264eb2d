#include "kvxLogText.h"

#include "kvxSetGet.h"

#include <gtest/gtest.h>

#include <cmath>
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
