#include "kvxOutputNumbers.h"
#include "kvxErrorCode.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

using kvx::OutputNumbers;
using kvx::testing::ReadFile;
using kvx::testing::WriteFile;

TEST(OutputNumbers, WrittenForms)
{
  kvx::testing::ScratchDir dir;
  std::string const name = dir.File("list.txt");
  float const f[] = {0.1f, 2};
  ASSERT_EQ(OutputNumbers::OutputFloatFile(name.c_str(), f, 2), 0);
  EXPECT_EQ(ReadFile(name), "2\n0.1\n2\n");
  double const third = 1.0 / 3.0;
  ASSERT_EQ(OutputNumbers::OutputDoubleFile(name.c_str(), &third, 1), 0);
  EXPECT_EQ(ReadFile(name), "1\n0.333333333333333\n");
  int const i[] = {-3, 0, 2147483647};
  ASSERT_EQ(OutputNumbers::OutputIntFile(name.c_str(), i, 3), 0);
  EXPECT_EQ(ReadFile(name), "3\n-3\n0\n2147483647\n");
  bool const b[] = {true, false};
  ASSERT_EQ(OutputNumbers::OutputBoolFile(name.c_str(), b, 2), 0);
  EXPECT_EQ(ReadFile(name), "2\n1\n0\n");
  kvx::Vector2 const p[] = {{1.5f, -2}, {0, 3}, {4, 5}};
  ASSERT_EQ(OutputNumbers::OutputVector2File(name.c_str(), p, 3), 0);
  EXPECT_EQ(ReadFile(name), "6\n1.5\n-2\n0\n3\n4\n5\n");
  // An empty list can be written, though not read back.
  ASSERT_EQ(OutputNumbers::OutputIntFile(name.c_str(), nullptr, 0), 0);
  EXPECT_EQ(ReadFile(name), "0\n");
  // Only the list itself is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(OutputNumbers, ListsRoundTrip)
{
  kvx::testing::ScratchDir dir;
  std::string const name = dir.File("list.txt");

  std::vector<int> const ints = {7, -12, 0, 1 << 30, -2147483647 - 1};
  ASSERT_EQ(OutputNumbers::OutputIntFile(name.c_str(), ints.data(), 5), 0);
  int *ri = nullptr;
  int n = 0;
  ASSERT_EQ(OutputNumbers::InputIntFile(name.c_str(), &ri, n), 0);
  std::unique_ptr<int[]> oi(ri);
  EXPECT_EQ(std::vector<int>(ri, ri + n), ints);

  // Eight significant digits are enough for every float.
  std::vector<float> const floats = {0.1f,  3.14159274f, -1e-30f,
                                     1e30f, 16777217.0f, 1.17549435e-38f};
  ASSERT_EQ(OutputNumbers::OutputFloatFile(name.c_str(), floats.data(), 6), 0);
  float *rf = nullptr;
  ASSERT_EQ(OutputNumbers::InputFloatFile(name.c_str(), &rf, n), 0);
  std::unique_ptr<float[]> of(rf);
  EXPECT_EQ(std::vector<float>(rf, rf + n), floats);

  // Fifteen digits: values of at most fifteen significant digits come back.
  std::vector<double> const doubles = {0.1, 1.0 / 4, -123456789012345.0, 1e-300, 2.71828182845905};
  ASSERT_EQ(OutputNumbers::OutputDoubleFile(name.c_str(), doubles.data(), 5), 0);
  double *rd = nullptr;
  ASSERT_EQ(OutputNumbers::InputDoubleFile(name.c_str(), &rd, n), 0);
  std::unique_ptr<double[]> od(rd);
  EXPECT_EQ(std::vector<double>(rd, rd + n), doubles);

  bool const bools[] = {true, false, true};
  ASSERT_EQ(OutputNumbers::OutputBoolFile(name.c_str(), bools, 3), 0);
  bool *rb = nullptr;
  ASSERT_EQ(OutputNumbers::InputBoolFile(name.c_str(), &rb, n), 0);
  std::unique_ptr<bool[]> ob(rb);
  ASSERT_EQ(n, 3);
  EXPECT_TRUE(rb[0] && !rb[1] && rb[2]);

  kvx::Vector2 const points[] = {{1, 2}, {-0.5f, 1e-3f}, {640, 480}};
  ASSERT_EQ(OutputNumbers::OutputVector2File(name.c_str(), points, 3), 0);
  EXPECT_EQ(ReadFile(name).substr(0, 2), "6\n");
  kvx::Vector2 *rp = nullptr;
  ASSERT_EQ(OutputNumbers::InputVector2File(name.c_str(), &rp, n), 0);
  std::unique_ptr<kvx::Vector2[]> op(rp);
  ASSERT_EQ(n, 3);
  for (int k = 0; k < 3; ++k)
  {
    EXPECT_EQ(rp[k].Getx(), points[k].Getx());
    EXPECT_EQ(rp[k].Gety(), points[k].Gety());
  }
}

TEST(OutputNumbers, ReadingAcceptsCFormattedInput)
{
  kvx::testing::ScratchDir dir;
  std::string const name = dir.File("list.txt");
  // Blanks and line ends do not matter; %i reads octal and hexadecimal;
  // values above 0 are true.
  WriteFile(name, "  4\r\n0x10 010\n\n-3\t5\n");
  int *ri = nullptr;
  int n = 0;
  ASSERT_EQ(OutputNumbers::InputIntFile(name.c_str(), &ri, n), 0);
  std::unique_ptr<int[]> oi(ri);
  EXPECT_EQ(std::vector<int>(ri, ri + n), (std::vector<int>{16, 8, -3, 5}));
  bool *rb = nullptr;
  ASSERT_EQ(OutputNumbers::InputBoolFile(name.c_str(), &rb, n), 0);
  std::unique_ptr<bool[]> ob(rb);
  EXPECT_TRUE(rb[0] && rb[1] && !rb[2] && rb[3]);
  // Text after the values that does not read as a value is ignored.
  WriteFile(name, "2\n1.5\n2.5\nend\n");
  double *rd = nullptr;
  ASSERT_EQ(OutputNumbers::InputDoubleFile(name.c_str(), &rd, n), 0);
  std::unique_ptr<double[]> od(rd);
  EXPECT_EQ(n, 2);
}

TEST(OutputNumbers, InvalidListsAreRejected)
{
  kvx::testing::ScratchDir dir;
  std::string const name = dir.File("list.txt");
  struct Case
  {
    char const *file;
    int code;
  };
  Case const cases[] = {
      {"3\n1\n2\n3\n4\n", 1}, // one value too many
      {"3\n1\n2\n", 1},       // truncated
      {"0\n", 1},             // an empty list cannot be read back
      {"-2\n1\n2\n", 1},
      {"", 1},
      {"count\n1\n", 1},
      {"2\n1\nx\n", 1},
      // A count the file cannot hold is refused before anything is allocated.
      {"2000000000\n1\n2\n", 1},
      {"2147483647\n", 1},
  };
  for (Case const &c : cases)
  {
    WriteFile(name, c.file);
    int *ri = reinterpret_cast<int *>(0x1);
    int n = -77;
    EXPECT_EQ(OutputNumbers::InputIntFile(name.c_str(), &ri, n), c.code) << c.file;
    EXPECT_EQ(ri, reinterpret_cast<int *>(0x1)) << "no array is handed out";
    EXPECT_EQ(n, -77);
    float *rf = nullptr;
    EXPECT_EQ(OutputNumbers::InputFloatFile(name.c_str(), &rf, n), c.code) << c.file;
    EXPECT_EQ(rf, nullptr);
    double *rd = nullptr;
    EXPECT_EQ(OutputNumbers::InputDoubleFile(name.c_str(), &rd, n), c.code) << c.file;
    bool *rb = nullptr;
    EXPECT_EQ(OutputNumbers::InputBoolFile(name.c_str(), &rb, n), c.code) << c.file;
  }
  // An odd number of floats is no point list.
  WriteFile(name, "3\n1\n2\n3\n");
  kvx::Vector2 *rp = nullptr;
  int n = 0;
  EXPECT_EQ(OutputNumbers::InputVector2File(name.c_str(), &rp, n), 1);
  EXPECT_EQ(rp, nullptr);
  // A missing file is 3.
  int *ri = nullptr;
  EXPECT_EQ(OutputNumbers::InputIntFile(dir.File("missing").c_str(), &ri, n), 3);
  int const one = 1;
  EXPECT_EQ(OutputNumbers::OutputIntFile(dir.File("no/such/folder").c_str(), &one, 1), 3);
}

TEST(OutputNumbers, ValuesTheTypeCannotHoldAreRefusedAndLogged)
{
  kvx::testing::ScratchDir dir;
  std::string const name = dir.File("garbage.txt");
  // Each list is refused by the reader of the type in `type` (i, f, d).
  struct Case
  {
    char const *file;
    char type;
  } const cases[] = {
      {"1\n99999999999\n", 'i'},                            // once read as 1215752191
      {"1\n-2147483649\n", 'i'}, {"99999999999\n1\n", 'i'}, // the count itself
      {"1\nnan\n", 'f'},         {"2\n1\ninf\n", 'f'},      {"1\n1e39\n", 'f'}, // beyond float
      {"1\n-infinity\n", 'd'},   {"2\nNAN\n0\n", 'd'},      {"1\n1e999\n", 'd'},
  };
  for (Case const &c : cases)
  {
    WriteFile(name, c.file);
    kvx::testing::LogCapture log;
    int n = -77;
    int result = 0;
    if (c.type == 'i')
    {
      int *v = nullptr;
      result = OutputNumbers::InputIntFile(name.c_str(), &v, n);
      EXPECT_EQ(v, nullptr);
    }
    else if (c.type == 'f')
    {
      float *v = nullptr;
      result = OutputNumbers::InputFloatFile(name.c_str(), &v, n);
      EXPECT_EQ(v, nullptr);
    }
    else
    {
      double *v = nullptr;
      result = OutputNumbers::InputDoubleFile(name.c_str(), &v, n);
      EXPECT_EQ(v, nullptr);
    }
    EXPECT_EQ(result, kvx::KVX_FAILURE) << c.file;
    EXPECT_EQ(n, -77) << c.file;
    EXPECT_EQ(log.CountContaining("ERROR:"), 1) << c.file;
    EXPECT_EQ(log.CountContaining(name), 1) << c.file;
  }
  // The extreme values of the types still read.
  WriteFile(name, "2\n-2147483648\n2147483647\n");
  int *v = nullptr;
  int n = 0;
  ASSERT_EQ(OutputNumbers::InputIntFile(name.c_str(), &v, n), 0);
  std::unique_ptr<int[]> owned(v);
  EXPECT_EQ(v[0], -2147483647 - 1);
  EXPECT_EQ(v[1], 2147483647);
}

TEST(OutputNumbers, ReadVectorArrayOfKnownLength)
{
  kvx::testing::ScratchDir dir;
  std::string const name = dir.File("corners.txt");
  kvx::Vector2 const corners[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  ASSERT_EQ(OutputNumbers::OutputVector2File(name.c_str(), corners, 4), 0);
  kvx::Vector2 read[4];
  ASSERT_EQ(OutputNumbers::ReadVectorArrayOfKnownLength(name.c_str(), read, 4), 0);
  EXPECT_EQ(read[3].Getx(), 1);
  EXPECT_EQ(read[3].Gety(), 1);

  kvx::Vector2 untouched[3];
  EXPECT_EQ(OutputNumbers::ReadVectorArrayOfKnownLength(name.c_str(), untouched, 3), 1);
  EXPECT_FALSE(untouched[0].IsInitialized());
  EXPECT_EQ(OutputNumbers::ReadVectorArrayOfKnownLength(dir.File("none").c_str(), untouched, 3), 3);
  EXPECT_FALSE(untouched[0].IsInitialized());
}
