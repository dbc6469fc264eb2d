#include "kvxWriteLookupTable.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
using kvx::MakeNew;

std::string const Comments = "# A Lookup Table\n"
                             "# The next line is the number of OutputValues per input\n"
                             "# Then the mininum input, then the step between inputs.\n"
                             "# The output values correspond to the first, second, .. nth input.\n";

kvx::SmartPointer<kvx::LookupTable> MakeTable(float minimum, float step,
                                              std::vector<float> const &values)
{
  auto table = MakeNew<kvx::LookupTable>();
  table->SetMinInput(minimum);
  table->SetInputStep(step);
  auto a = MakeNew<kvx::DataArray<float>>();
  a->SetNumElements(static_cast<unsigned>(values.size()));
  EXPECT_EQ(a->Allocate(), 0);
  std::copy(values.begin(), values.end(), a->GetDataPointer());
  table->SetOutputValues(a);
  return table;
}

std::vector<float> Values(kvx::LookupTable const *t)
{
  kvx::DataArray<float> const *a = t->GetOutputValues();
  return a ? std::vector<float>(a->GetDataPointer(), a->GetDataPointer() + a->GetNumElements())
           : std::vector<float>{};
}

int ReadText(std::string const &text)
{
  auto r = MakeNew<kvx::WriteLookupTable>();
  std::istringstream is(text);
  return r->Read(&is);
}
} // namespace

TEST(WriteLookupTable, WritesTheGoldenFileAndReadsItBack)
{
  kvx::testing::ScratchDir dir;
  auto w = MakeNew<kvx::WriteLookupTable>();
  w->SetLookupTable(MakeTable(0.0f, 0.5f, {0.0f, 0.25f, 1.0f}));
  w->SetFileName(dir.File("table"));
  ASSERT_EQ(w->Update(), 0);
  std::string const golden =
      kvx::testing::ReadFile(std::string(KVX_TEST_DATA_DIR) + "/HalfStep.lut");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(kvx::testing::ReadFile(dir.File("table")), golden);

  auto r = MakeNew<kvx::WriteLookupTable>();
  r->SetNumOutputValues(7);
  r->SetFileName(dir.File("table"));
  ASSERT_EQ(r->Read(), 0);
  EXPECT_EQ(r->GetNumOutputValues(), 1);
  EXPECT_EQ(r->GetLookupTable()->GetMinInput(), 0.0f);
  EXPECT_EQ(r->GetLookupTable()->GetInputStep(), 0.5f);
  EXPECT_EQ(Values(r->GetLookupTable()), (std::vector<float>{0.0f, 0.25f, 1.0f}));

  std::ostringstream again;
  ASSERT_EQ(r->Write(&again), 0);
  EXPECT_EQ(again.str(), golden);
}

TEST(WriteLookupTable, SkipsCommentsAndMatchesTheHeaderAsASubstring)
{
  auto r = MakeNew<kvx::WriteLookupTable>();
  std::istringstream is(Comments + "\n# more\n3\n-1.5 0.25\n\n# before the header\n"
                                   "MyOutputValuesList : 99\n2\n4 5\n");
  ASSERT_EQ(r->Read(&is), 0);
  EXPECT_EQ(r->GetNumOutputValues(), 3);
  EXPECT_EQ(r->GetLookupTable()->GetMinInput(), -1.5f);
  EXPECT_EQ(Values(r->GetLookupTable()), (std::vector<float>{4.0f, 5.0f}));
}

TEST(WriteLookupTable, RejectsTruncatedAndMalformedFiles)
{
  struct Case
  {
    char const *what;
    std::string text;
    int code;
  } const cases[] = {
      {"empty", "", 24},
      {"comments only", Comments, 24},
      {"no minimum and step", Comments + "1\nlow high\n", 100},
      {"table without output values", Comments + "1\n0\n0.5\n\n\n", 24},
      {"wrong header", Comments + "1\n0\n0.5\nValues : 3\n3\n", 1},
      {"count not a number", Comments + "1\n0\n0.5\nOutputValues : 3\nthree\n", 1},
      {"count zero", Comments + "1\n0\n0.5\nOutputValues : 0\n0\n", 24},
      {"five announced, four given", Comments + "1\n0\n0.5\nOutputValues : 5\n5\n1\n2\n3\n4\n",
       100},
      // No table can be looked up with a step of 0.
      {"input step 0", Comments + "1\n0\n0\n\nOutputValues : 2\n2\n1\n2\n", 24},
      {"input step -0", Comments + "1\n5\n-0\n\nOutputValues : 2\n2\n1\n2\n", 24},
      {"values per input beyond int", Comments + "99999999999\n0\n1\nOutputValues : 1\n1\n1\n", 24},
      {"step not a number", Comments + "1\n0\nnan\nOutputValues : 1\n1\n1\n", 100},
  };
  for (Case const &c : cases)
  {
    EXPECT_EQ(ReadText(c.text), c.code) << c.what;
  }
}

TEST(WriteLookupTable, AMissingFileIsReportedByCodeOnly)
{
  kvx::testing::ScratchDir dir;
  kvx::testing::LogCapture log;
  auto r = MakeNew<kvx::WriteLookupTable>();
  r->SetFileName(dir.File("absent"));
  EXPECT_EQ(r->Read() & 0x7FFF, 25);
  EXPECT_FALSE(log.Contains("ERROR:"));
  auto w = MakeNew<kvx::WriteLookupTable>();
  std::ostringstream os;
  EXPECT_EQ(w->Write(&os), 149);
}
