#include "kvxCountedValues.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
template <class T> kvx::SmartPointer<kvx::DataArray<T>> NewArray()
{
  return kvx::MakeNew<kvx::DataArray<T>>();
}
} // namespace

TEST(CountedValues, ReadCountedValuesCodes)
{
  struct Case
  {
    std::string text;
    int code;
  };
  Case const cases[] = {
      {"3\n1.5\n-2\n1e3\n", 0},
      {"x\n1\n", kvx::KVX_FAILURE},                            // no count
      {"", kvx::KVX_FAILURE},                                  // nothing at all
      {"-2\n1\n2\n", kvx::KVX_FAILURE},                        // not an unsigned count
      {"0\n", kvx::KVX_FILE_NOT_FORMATTED_PROPERLY},           // empty block
      {"4\n1\n2\n3\n", kvx::KVX_UNABLE_TO_READ_NUM_FROM_FILE}, // short file
      {"2\n1\nabc\n", kvx::KVX_UNABLE_TO_READ_NUM_FROM_FILE},  // not a number
      // A count the file cannot hold fails like a short file, without
      // reserving memory for it.
      {"400000000\n1\n2\n", kvx::KVX_UNABLE_TO_READ_NUM_FROM_FILE},
      {"99999999999\n1\n", kvx::KVX_UNABLE_TO_READ_NUM_FROM_FILE},
  };
  kvx::testing::LogCapture log;
  for (Case const &c : cases)
  {
    std::istringstream in(c.text);
    auto values = NewArray<double>();
    EXPECT_EQ(kvx::ReadCountedValues(&in, 0, values.Get()), c.code) << c.text;
    if (c.code == 0)
    {
      ASSERT_EQ(values->GetNumElements(), 3u);
      EXPECT_EQ(values->GetDataPointer()[0], 1.5);
      EXPECT_EQ(values->GetDataPointer()[2], 1000.0);
    }
    else
    {
      // A failed read leaves the array as it was.
      EXPECT_EQ(values->GetDataPointer(), nullptr) << c.text;
    }
  }
  EXPECT_EQ(log.CountContaining("ERROR:"), 8);
}

TEST(CountedValues, BinaryAndTextRoundTrip)
{
  std::vector<kvx::Vector2> const points = {kvx::Vector2(1.25f, -3.5f), kvx::Vector2(),
                                            kvx::Vector2(1e-7f, 65535.5f)};
  std::vector<double> const numbers = {0.1, -1e300, 42.0};
  bool const flags[] = {true, false, true};
  for (int binary : {0, 1})
  {
    std::stringstream io;
    io << points.size() << "\n";
    kvx::WriteValues(&io, points.data(), 3u, binary);
    io << "\n3\n";
    kvx::WriteValues(&io, numbers.data(), 3u, binary);
    io << "\n3\n";
    kvx::WriteValues(&io, flags, 3u, binary);
    auto p = NewArray<kvx::Vector2>();
    auto d = NewArray<double>();
    auto f = NewArray<bool>();
    ASSERT_EQ(kvx::ReadCountedValues(&io, binary, p.Get()), 0);
    ASSERT_EQ(kvx::ReadCountedValues(&io, binary, d.Get()), 0);
    ASSERT_EQ(kvx::ReadCountedValues(&io, binary, f.Get()), 0);
    for (int i = 0; i < 3; ++i)
    {
      if (binary)
      {
        // Raw blocks are exact.
        EXPECT_TRUE(p->GetDataPointer()[i] == points[i]);
        EXPECT_EQ(d->GetDataPointer()[i], numbers[i]);
      }
      else
      {
        EXPECT_NEAR(p->GetDataPointer()[i].Getx(), points[i].Getx(), 1e-5f * 65536);
        EXPECT_NEAR(d->GetDataPointer()[i] / numbers[i], 1.0, 1e-5);
      }
      EXPECT_EQ(f->GetDataPointer()[i], flags[i]);
    }
  }
}

TEST(CountedValues, ShortBinaryBlock)
{
  std::stringstream io;
  io << "2\n";
  double const one = 1.0;
  kvx::WriteValues(&io, &one, 1u, 1);
  auto d = NewArray<double>();
  kvx::testing::LogCapture log;
  EXPECT_EQ(kvx::ReadCountedValues(&io, 1, d.Get()), kvx::KVX_UNABLE_TO_READ_NUM_FROM_FILE);
  EXPECT_EQ(log.CountContaining("ERROR:.\\kvxCountedValues, "), 1);
}
